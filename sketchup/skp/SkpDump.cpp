// skpdump: opens any model file (.skp or our JSON form) and writes it as our
// JSON form; with --counts, one line of what a .skp file holds.
#include "sketchup/ModelFile.h"
#include "sketchup/ModelJson.h"
#include "sketchup/skp/SkpDetails.h"

#include "platform/FileSystem.h"
#include "platform/Utf.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int PrintCounts(const char* path)
{
    auto bytes = platform::ReadWholeFile(platform::FromUtf8(path), 4ull << 30);
    if (!bytes) {
        std::fprintf(stderr, "skpdump: cannot read %s\n", path);
        return 1;
    }
    sk::Model model;
    sk::skp::SkpCounts c;
    std::string error;
    // Only the counts are printed; the model that ReadSkpCounted also fills is discarded, and on
    // failure error holds the message shown after the path.
    if (!sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &c)) {
        std::fprintf(stderr, "skpdump: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::printf("faces %zu, definitions %zu, component inst. %zu, group inst. %zu, materials %zu, textured %zu, "
                "layers %zu, texture records %zu\n",
                c.faces, c.definitions, c.componentInstances, c.groupInstances, c.materials, c.texturedMaterials,
                c.layers, c.textureRecords);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The flag is recognised only as the first of exactly two arguments, so "skpdump file
    // --counts" falls through to the usage message.
    bool counts = argc == 3 && std::strcmp(argv[1], "--counts") == 0;
    if (argc != 2 && !counts) {
        std::fprintf(stderr, "usage: skpdump [--counts] model-file > model.json\n");
        // Exit code 2 marks a usage error, apart from 1 for a file that cannot be read or
        // converted.
        return 2;
    }
    if (counts) {
        return PrintCounts(argv[2]);
    }
    // LoadModelFile chooses the format itself; a null model means failure, and error then says
    // why.
    sk::LoadResult loaded = sk::LoadModelFile(argv[1]);
    if (!loaded.model) {
        std::fprintf(stderr, "skpdump: %s: %s\n", argv[1], loaded.error.c_str());
        return 1;
    }
    sk::JsonWriteOptions options;
    options.pretty = true;
    std::string json = sk::WriteModelJson(*loaded.model, options);
    std::fwrite(json.data(), 1, json.size(), stdout);
    // The flush result decides the exit code, so a write to stdout that fails late still reports
    // 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
