// Triangulating many faces, opening a large model file, and the operations'
// mesh helper over a whole model.
#include "sketchup/model/FaceGeometry.h"
#include "sketchup/read/ModelFile.h"
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/tools/ModelJsonWriter.h"
#include "sketchup/api/SketchUpApi.h"
#include "sketchup/model/Triangulate.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Built once, on the first call, and kept for the rest of the run.
const sk::Model& ManyFaces()
{
    static const sk::Model model = [] {
        sk::GeneratorOptions options;
        options.faces = 100000;
        options.minVertices = 4;
        options.maxVertices = 64;
        options.holeShare = 0.1;
        options.concaveShare = 0.3;
        return sk::GenerateModel(options);
    }();
    return model;
}

void Triangulate100kFaces(benchmark::State& state)
{
    // Only the first entity list's faces are used; FaceNormal runs inside the loop and is timed
    // with the triangulation.
    const auto& faces = ManyFaces().entities[0].faces;
    std::vector<std::uint32_t> indices;
    std::size_t triangles = 0;
    for (auto _ : state) {
        // Reset each iteration, so the counter reports the triangles of one pass over all faces
        // rather than a sum over iterations.
        triangles = 0;
        for (const sk::Face& face : faces) {
            // Cleared per face so that size / 3 counts this face's triangles alone; the vector
            // keeps its capacity from face to face.
            indices.clear();
            sk::TriangulateFace(face, sk::FaceNormal(face), indices);
            triangles += indices.size() / 3;
        }
        benchmark::DoNotOptimize(triangles);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * faces.size()));
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(Triangulate100kFaces)->Unit(benchmark::kMillisecond);

void Triangulate10kVertexFace(benchmark::State& state)
{
    sk::Face face;
    // The 9000 outer vertices alternate between radius 1000 and 990, a zigzag ring that is concave
    // at every other vertex; with 25 holes of 40 vertices the face has 9000 + 1000 = 10,000
    // vertices.
    const int n = 9000;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double r = i % 2 == 0 ? 1000.0 : 990.0;
        face.outer.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    // Holes of radius 50 sit on a 5 by 5 grid 200 apart, hole h centred at (-400 + 200·(h % 5),
    // -400 + 200·(h / 5)), e.g. h = 7 at (0, -200); none touch and all lie inside the outer ring.
    // The negative angle walks them the other way round from it.
    for (int h = 0; h < 25; ++h) {
        std::vector<sk::Point3> hole;
        for (int i = 0; i < 40; ++i) {
            const double a = -6.283185307179586 * i / 40;
            hole.push_back({-400 + (h % 5) * 200 + 50 * std::cos(a), -400 + (h / 5) * 200 + 50 * std::sin(a), 0});
        }
        face.inner.push_back(hole);
    }
    std::vector<std::uint32_t> indices;
    for (auto _ : state) {
        indices.clear();
        // The face lies in the plane z = 0, so its normal is given as +z rather than computed.
        sk::TriangulateFace(face, {0, 0, 1}, indices);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["vertices"] = static_cast<double>(sk::FaceVertexCount(face));
}
BENCHMARK(Triangulate10kVertexFace)->Unit(benchmark::kMillisecond);

// Model files written once: about 100 MB of small faces in groups and
// instances, and about 50 MB of faces of 256 vertices.
std::string WriteLargeModel(const sk::GeneratorOptions& options, const char* name)
{
    // When writing fails the error is printed and the path is still returned, so the open
    // benchmarks report whatever loading that path gives.
    const std::string file = (std::filesystem::temp_directory_path() / name).string();
    std::string error;
    if (!sk::WriteModelJsonFile(sk::GenerateModel(options), file, {}, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return file;
}

const std::string& LargeModelFile()
{
    // Written once per process, on first use and outside any timed loop; MeshHelpersOfLargeModel
    // reuses the same file.
    static const std::string path = [] {
        sk::GeneratorOptions options;
        options.faces = 112000;
        options.minVertices = 4;
        options.maxVertices = 24;
        options.instances = 20;
        options.nesting = 8;
        return WriteLargeModel(options, "bench_sketchup_large_model.json");
    }();
    return path;
}

const std::string& LargeFacesModelFile()
{
    static const std::string path = [] {
        sk::GeneratorOptions options;
        options.faces = 4000;
        options.minVertices = 256;
        options.maxVertices = 256;
        return WriteLargeModel(options, "bench_sketchup_large_faces.json");
    }();
    return path;
}

void OpenModelFile(benchmark::State& state, const std::string& path)
{
    // The size is read once; bytes processed are this size times the iterations, giving a read
    // rate.
    const auto bytes = std::filesystem::file_size(path);
    std::size_t faces = 0;
    for (auto _ : state) {
        const sk::LoadResult result = sk::LoadModelFile(path);
        if (!result.model) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        // The result is destroyed at the end of each iteration, so freeing the model is timed too.
        faces = 0;
        for (const auto& list : result.model->entities) {
            faces += list.faces.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["faces"] = static_cast<double>(faces);
}

void OpenLargeModelFile(benchmark::State& state) { OpenModelFile(state, LargeModelFile()); }
BENCHMARK(OpenLargeModelFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void OpenLargeFacesModelFile(benchmark::State& state) { OpenModelFile(state, LargeFacesModelFile()); }
BENCHMARK(OpenLargeFacesModelFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening through the operations and making a mesh helper for every face.
void MeshHelpersOfLargeModel(benchmark::State& state)
{
    const std::string& path = LargeModelFile();
    SUModelHandle model{};
    // Opening and listing faces happen once, before the timed loop; only faces of the model's
    // top-level entities are taken, not those inside groups or instances.
    if (SUModelCreateFromFile(path.c_str(), &model) != SU_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    SUEntitiesHandle top{};
    SUModelGetEntities(model, &top);
    std::size_t n = 0;
    SUEntitiesGetNumFaces(top, &n);
    std::vector<SUFaceHandle> faces(n);
    SUEntitiesGetFaces(top, n, faces.data(), &n);
    for (auto _ : state) {
        for (const SUFaceHandle face : faces) {
            SUMeshHelperHandle mesh{};
            // Each helper is created and released inside the loop, so the timing covers both.
            SUMeshHelperCreate(face, &mesh);
            SUMeshHelperRelease(&mesh);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * faces.size()));
    SUModelRelease(&model);
}
BENCHMARK(MeshHelpersOfLargeModel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
