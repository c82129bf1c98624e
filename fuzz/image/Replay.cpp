// Runs files (or every file of folders) through all image harnesses without
// libFuzzer, e.g. to check a corpus or a saved finding under a debugger.
#include "FuzzTargets.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

void Replay(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    image::fuzz::FuzzDibReader(bytes.data(), bytes.size());
    image::fuzz::FuzzReadBmp24(bytes.data(), bytes.size());
    image::fuzz::FuzzPngRoad(bytes.data(), bytes.size());
    image::fuzz::FuzzDecodeImage(bytes.data(), bytes.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    Replay(entry.path());
                    ++count;
                }
            }
        } else {
            Replay(arg);
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}
