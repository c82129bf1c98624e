// trivconv for tests only: a worker converting a model whose file name holds
// "hook-hang" stops answering at its first progress, and one whose name holds
// "hook-crash" crashes there, as a damaged model might make the converter do.
#include "batch/BatchMain.h"
#include "batch/Worker.h"

#include <csignal>
#include <unistd.h>

namespace {

void MisbehaveOnPurpose(const std::filesystem::path& model)
{
    const std::string name = model.filename().string();
    if (name.find("hook-hang") != std::string::npos) {
        for (;;) {
            ::pause();
        }
    }
    if (name.find("hook-crash") != std::string::npos) {
        ::raise(SIGSEGV);
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetWorkerHook(MisbehaveOnPurpose);
    return BatchMain(argc, argv);
}
