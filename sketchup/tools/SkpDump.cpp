// skpdump: opens any model file (.skp or our JSON form) and writes it as our
// JSON form; with --counts, one line of what the file holds and what the
// reader left out.
#include "sketchup/read/ModelFile.h"
#include "sketchup/tools/ModelJsonWriter.h"
#include "sketchup/read/skp/SkpDetails.h"
#include "sketchup/read/skp/SkpReader.h"

#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Refused(const char* path, const std::string& error)
{
    // Some reasons already start with the file's name.
    if (error.rfind(path, 0) == 0) {
        std::fprintf(stderr, "skpdump: %s\n", error.c_str());
    } else {
        std::fprintf(stderr, "skpdump: %s: %s\n", path, error.c_str());
    }
    return 1;
}

int PrintCounts(const char* path)
{
    auto bytes = platform::ReadWholeFile(platform::FromNativePath(path), 4ull << 30);
    if (!bytes) {
        std::fprintf(stderr, "skpdump: cannot read %s\n", path);
        return 1;
    }
    sk::skp::SkpCounts c;
    if (sk::skp::LooksLikeSkp(bytes->data(), bytes->size())) {
        sk::Model model;
        std::string error;
        if (!sk::skp::ReadSkpCounted(bytes->data(), bytes->size(), model, error, &c)) {
            return Refused(path, error);
        }
    } else {
        // Any other model file: counted from the model as opened.
        sk::LoadResult loaded = sk::LoadModelFile(path);
        if (!loaded.model) {
            return Refused(path, loaded.error);
        }
        c = sk::skp::CountModel(*loaded.model);
    }
    std::string skipped = c.skipped.Describe();
    std::printf("faces %zu, definitions %zu, component inst. %zu, group inst. %zu, materials %zu, textured %zu, "
                "layers %zu, texture records %zu%s%s\n",
                c.faces, c.definitions, c.componentInstances, c.groupInstances, c.materials, c.texturedMaterials,
                c.layers, c.textureRecords, skipped.empty() ? "" : "; skipped ", skipped.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool counts = argc == 3 && std::strcmp(argv[1], "--counts") == 0;
    if (argc != 2 && !counts) {
        std::fprintf(stderr, "usage: skpdump [--counts] model-file > model.json\n");
        return 2;
    }
    if (counts) {
        return PrintCounts(argv[2]);
    }
    sk::LoadResult loaded = sk::LoadModelFile(argv[1]);
    if (!loaded.model) {
        return Refused(argv[1], loaded.error);
    }
    sk::JsonWriteOptions options;
    options.pretty = true;
    std::string json = sk::WriteModelJson(*loaded.model, options);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
