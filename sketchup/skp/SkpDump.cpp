// skpdump: reads a .skp file and writes what the reader saw as JSON, or with
// --counts one line of counts.
#include "sketchup/skp/ModelPrinter.h"
#include "sketchup/skp/SkpDetails.h"

#include "platform/FileSystem.h"
#include "platform/Utf.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    bool counts = argc == 3 && std::strcmp(argv[1], "--counts") == 0;
    if (argc != 2 && !counts) {
        std::fprintf(stderr, "usage: skpdump [--counts] model.skp > model.json\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    auto bytes = platform::ReadWholeFile(platform::FromUtf8(path), 4ull << 30);
    if (!bytes) {
        std::fprintf(stderr, "skpdump: cannot read %s\n", path);
        return 1;
    }
    sk::Model model;
    sk::skp::SkpCounts c;
    std::string error;
    if (!sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &c)) {
        std::fprintf(stderr, "skpdump: %s: %s\n", path, error.c_str());
        return 1;
    }
    if (counts) {
        std::printf("faces %zu, definitions %zu, component inst. %zu, group inst. %zu, materials %zu, textured %zu, "
                    "layers %zu, texture records %zu\n",
                    c.faces, c.definitions, c.componentInstances, c.groupInstances, c.materials, c.texturedMaterials,
                    c.layers, c.textureRecords);
        return 0;
    }
    std::string json = sk::skp::PrintModel(model);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
