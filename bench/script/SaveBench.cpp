// Save throughput: a scene of 1,000,000 triangles in 10,000 meshes saved next
// to one large write of the same number of bytes into the same folder, in one
// run, alternating, best of several rounds; then the copy operations (Clone,
// AddChildCopy, AddShapeCopy) over growing sizes, which must grow linearly.
//
// bench_script [folder] [google benchmark flags]; the folder defaults to the
// system's temporary folder.
#include "platform/FileSystem.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"
#include "script/Script.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMeshes = 10000;
constexpr int kTrianglesPerMesh = 100;
constexpr int kMeshesPerPart = 100;

// A strip of quads: two rows of vertices, one normal per vertex, two
// triangles per quad, as the converter builds them.
ZVMesh MakeStrip(int triangles, float offset)
{
    ZVMesh mesh;
    const int columns = triangles / 2 + 1;
    for (int row = 0; row < 2; ++row) {
        for (int c = 0; c < columns; ++c) {
            mesh.AddVertex(offset + static_cast<float>(c), static_cast<float>(row), 0.0f);
            mesh.AddNormal(0.0f, 0.0f, 1.0f);
        }
    }
    for (int c = 0; c + 1 < columns; ++c) {
        const auto a = static_cast<std::uint16_t>(c);
        const auto b = static_cast<std::uint16_t>(c + 1);
        const auto d = static_cast<std::uint16_t>(c + columns);
        const auto e = static_cast<std::uint16_t>(c + 1 + columns);
        const std::uint16_t first[3] = {a, b, e};
        const std::uint16_t second[3] = {a, e, d};
        mesh.AddFaceIndices(3, first, first);
        mesh.AddFaceIndices(3, second, second);
    }
    mesh.SetColorIndex(0);
    return mesh;
}

ZVFrame* MakePartTree(int meshes, int trianglesPerMesh)
{
    auto* root = new ZVFrame;
    root->SetName(u"root");
    for (int first = 0; first < meshes; first += kMeshesPerPart) {
        ZVFrame part;
        part.m_pmid[0] = -1;
        for (int i = first; i < std::min(meshes, first + kMeshesPerPart); ++i) {
            const ZVMesh mesh = MakeStrip(trianglesPerMesh, static_cast<float>(i));
            part.AddShapeCopy(&mesh);
        }
        root->AddChildCopy(&part);
    }
    return root;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template <class Body>
double Time(Body&& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    return Seconds(std::chrono::steady_clock::now() - start);
}

std::uint64_t FileBytes(const std::u16string& path)
{
    auto bytes = platform::ReadWholeFile(path, UINT64_MAX);
    return bytes ? bytes->size() : 0;
}

bool OneLargeWrite(const std::u16string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

int CompareSaveWithOneWrite(const std::u16string& folder)
{
    ZVScene scene;
    ZVMaterial color;
    scene.AddColor(&color);
    std::unique_ptr<ZVFrame> root(MakePartTree(kMeshes, kTrianglesPerMesh));
    scene.SetRootPart(root.get());
    root.reset();

    const std::u16string savePath = folder + u"bench_script_save.zvs";
    const std::u16string writePath = folder + u"bench_script_write.bin";
    if (!scene.Save(savePath.c_str(), 0)) {
        std::fprintf(stderr, "save into %s failed\n", platform::ToUtf8(folder).c_str());
        return 1;
    }
    const std::uint64_t size = FileBytes(savePath);
    const std::vector<unsigned char> bytes(size, 0x5A);

    double bestSave = 1e30;
    double bestWrite = 1e30;
    bool ok = true;
    for (int round = 0; round < 5; ++round) {
        bestSave = std::min(bestSave, Time([&] { ok = scene.Save(savePath.c_str(), 0) && ok; }));
        bestWrite = std::min(bestWrite, Time([&] { ok = OneLargeWrite(writePath, bytes) && ok; }));
    }
    platform::RemoveFile(savePath);
    platform::RemoveFile(writePath);
    if (!ok) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("scene: %d meshes, %d triangles, %llu bytes\n", kMeshes, kMeshes * kTrianglesPerMesh,
                static_cast<unsigned long long>(size));
    std::printf("save:             %8.1f ms  %8.1f MiB/s\n", bestSave * 1e3, mb / bestSave);
    std::printf("one large write:  %8.1f ms  %8.1f MiB/s\n", bestWrite * 1e3, mb / bestWrite);
    std::printf("ratio save/write: %8.1f %%\n", 100.0 * bestWrite / bestSave);
    return 0;
}

// Copies of a part tree with n meshes of 100 triangles.
void BM_FrameClone(benchmark::State& state)
{
    std::unique_ptr<ZVFrame> root(MakePartTree(static_cast<int>(state.range(0)), kTrianglesPerMesh));
    for (auto _ : state) {
        std::unique_ptr<ZVFrame> copy(root->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameClone)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_AddChildCopy(benchmark::State& state)
{
    std::unique_ptr<ZVFrame> child(MakePartTree(static_cast<int>(state.range(0)), kTrianglesPerMesh));
    for (auto _ : state) {
        ZVFrame parent;
        parent.AddChildCopy(child.get());
        benchmark::DoNotOptimize(&parent);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddChildCopy)->RangeMultiplier(4)->Range(16, 4096)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// One mesh of n triangles.
void BM_AddShapeCopy(benchmark::State& state)
{
    const ZVMesh mesh = MakeStrip(static_cast<int>(state.range(0)), 0.0f);
    for (auto _ : state) {
        ZVFrame part;
        part.AddShapeCopy(&mesh);
        benchmark::DoNotOptimize(&part);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AddShapeCopy)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::u16string folder = platform::TempFolder();
    if (argc > 1 && argv[1][0] != '-') {
        folder = platform::FromUtf8(argv[1]);
        if (!folder.empty() && folder.back() != u'/') {
            folder += u'/';
        }
        --argc;
        ++argv;
    }
    if (const int failed = CompareSaveWithOneWrite(folder)) {
        return failed;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
