// K2X_Convert on three face shapes that stress the per-face work (hidden
// edges, turning thin triangles): faces of 256 vertices, comb-shaped faces of
// 320k vertices (a spine with many narrow teeth: long thin triangles along
// it) and quads. `--write-models FOLDER` only writes the three model files,
// for measuring trivane on them.
#include "bench/convert/BenchFolder.h"
#include "convert/K2XConvert.h"
#include "platform/NativePath.h"
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets the minimum and maximum vertex counts alike, so every generated face has exactly `vertices`
// vertices.
sk::Model Generated(std::size_t faces, std::size_t vertices)
{
    sk::GeneratorOptions options;
    options.faces = faces;
    options.minVertices = vertices;
    options.maxVertices = vertices;
    return sk::GenerateModel(options);
}

// `faces` combs of `vertices` outline points each, coloured on both sides.
sk::Model Combs(std::size_t faces, std::size_t vertices)
{
    sk::Model model;
    model.layers.push_back({u"Layer0", true});
    for (const char16_t* name : {u"Front", u"Back"}) {
        sk::Material material;
        material.name = name;
        material.red = 200;
        model.materials.push_back(std::move(material));
    }
    model.entities.resize(1);
    // Each tooth adds four outline points and the spine's bottom edge two; for 320000 vertices
    // this gives 79999 teeth and 2 + 4 * 79999 = 319998 points.
    const std::size_t teeth = (vertices - 2) / 4;
    for (std::size_t f = 0; f < faces; ++f) {
        const double z = static_cast<double>(f);
        sk::Face face;
        face.outer.reserve(2 + 4 * teeth);
        // Each tooth takes 3 units along x (1 wide, then a gap of 2), so the spine's bottom edge
        // runs from x = 0 to 3 * teeth at y = -1.
        const double length = 3.0 * static_cast<double>(teeth);
        face.outer.push_back({0, -1, z});
        face.outer.push_back({length, -1, z});
        // Counter-clockwise: along the spine's top from the far end back.
        for (std::size_t i = teeth; i-- > 0;) {
            const double x = 3.0 * static_cast<double>(i);
            // Tooth i spans x + 1 to x + 2 and rises 20 units above the spine's top at y = 0. The
            // outline goes up its right side, across its top, and down its left side.
            face.outer.push_back({x + 2, 0, z});
            face.outer.push_back({x + 2, 20, z});
            face.outer.push_back({x + 1, 20, z});
            face.outer.push_back({x + 1, 0, z});
        }
        face.front.material = 0;
        face.back.material = 1;
        model.entities[0].faces.push_back(std::move(face));
    }
    return model;
}

// `name` is both the model file's stem and the benchmark label; `make` builds a new model on every
// call.
struct Shape {
    const char* name;
    sk::Model (*make)();
};

// The benchmark argument indexes this table, so the DenseRange given to ConvertShape must cover
// exactly its three entries.
const Shape kShapes[] = {
    {"faces256", [] { return Generated(1600, 256); }},
    {"combs320k", [] { return Combs(2, 320000); }},
    {"quads", [] { return Generated(200000, 4); }},
};

// Sets `path` even when writing fails; on failure it prints the error and returns false.
bool Write(const Shape& shape, const fs::path& folder, std::string& path)
{
    path = (folder / (std::string(shape.name) + ".json")).string();
    std::string error;
    if (!sk::WriteModelJsonFile(shape.make(), path, {}, error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

using bench::Folder;

void ConvertShape(benchmark::State& state)
{
    const Shape& shape = kShapes[state.range(0)];
    state.SetLabel(shape.name);
    std::string model;
    // The model is rebuilt and rewritten at the start of each benchmark run, outside the timed
    // loop.
    if (!Write(shape, Folder(), model)) {
        state.SkipWithError("cannot write the model");
        return;
    }
    const std::string out = (Folder() / "out.zvs").string();
    const std::u16string modelName = platform::FromNativePath(model);
    // The scratch folder with a trailing slash is passed as the converter's temporary folder,
    // beside the output.
    const std::u16string temp = platform::FromNativePath(Folder().native()) + u"/";
    const std::u16string outName = platform::FromNativePath(out);
    for (auto _ : state) {
        const std::int32_t r = K2X_Convert(modelName.c_str(), temp.c_str(), outName.c_str(), u"Bench");
        if (r != 0) {
            state.SkipWithError(("conversion failed: " + std::to_string(r)).c_str());
            return;
        }
    }
    // This is the size of the last file converted, which is the same on every iteration.
    state.counters["zvs_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(ConvertShape)->ArgName("shape")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // Writes the three model files into the given folder and exits without running any benchmark;
    // the first failed write returns 1.
    if (argc == 3 && std::strcmp(argv[1], "--write-models") == 0) {
        std::string path;
        for (const Shape& shape : kShapes) {
            if (!Write(shape, argv[2], path)) {
                return 1;
            }
        }
        return 0;
    }
    return bench::RunBenchmarks(argc, argv);
}
