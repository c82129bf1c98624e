// trivconv for tests only: a worker converting a model whose file name holds
// "hook-hang" stops answering at its first progress, and one whose name holds
// "hook-crash" crashes there, as a damaged model might make the converter do;
// one whose name holds "hook-kill-saving" is killed outright (SIGKILL, as the
// out-of-memory killer would) once its output's temporary file exists.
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

void KillWhileSaving(const std::filesystem::path& model, const std::filesystem::path& file)
{
    if (model.filename().string().find("hook-kill-saving") != std::string::npos &&
        file.filename().string().starts_with(".~trv") && file.parent_path() != std::filesystem::path()) {
        if (file.parent_path().filename().string().ends_with("_bitmaps")) {
            return;  // a bitmap's; the output's comes later
        }
        ::raise(SIGKILL);
    }
}

} // namespace

int main(int argc, char** argv)
{
    SetWorkerHook(MisbehaveOnPurpose);
    SetWorkerFileHook(KillWhileSaving);
    return BatchMain(argc, argv);
}
