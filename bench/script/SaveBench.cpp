// Save throughput: a scene of 1,000,000 triangles in 10,000 meshes saved next
// to one large write of the same number of bytes into the same folder, in one
// run, alternating, best of several rounds; then the copy operations (Clone,
// AddChildCopy, AddShapeCopy) over growing sizes, which must grow linearly.
//
// bench_script [folder] [google benchmark flags]; the folder defaults to the
// system's temporary folder.
#include "platform/FileSystem.h"
#include "platform/NativePath.h"
#include "platform/TempFolder.h"
#include "platform/Utf.h"
#include "script/Script.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <time.h>
#include <vector>

namespace {

constexpr int kMeshes = 10000;
constexpr int kTrianglesPerMesh = 100;
constexpr int kMeshesPerPart = 100;
constexpr int kRounds = 7;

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

struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Keeps the best wall and processor time of the body.
template <class Body>
void Time(Timing& best, Body&& body)
{
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    body();
    best.wall = std::min(best.wall, Seconds(std::chrono::steady_clock::now() - start));
    best.cpu = std::min(best.cpu, CpuSeconds() - cpuStart);
}

std::uint64_t FileBytes(const std::u16string& path)
{
    auto bytes = platform::ReadWholeFile(path, UINT64_MAX);
    return bytes ? bytes->size() : 0;
}

bool OneLargeWrite(const std::u16string& path, const std::vector<unsigned char>& bytes, bool sync)
{
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (sync) {
        ok = platform::SyncFile(file) && ok;
    }
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// The scene's bytes through the file stream, without the save's sync and rename.
bool WriteOnly(ZVScene& scene, const std::u16string& path)
{
    ZVFileStream stream;
    if (!stream.Open(path.c_str(), 0)) {
        return false;
    }
    scene.Write(stream);
    const bool good = stream.IsGood();
    return stream.Close() && good;
}

void PrintRow(const char* name, const Timing& t, double mb)
{
    std::printf("  %-28s %8.1f %8.1f  %8.1f %8.1f\n", name, t.wall * 1e3, mb / t.wall, t.cpu * 1e3, mb / t.cpu);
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

    // Save puts the file on the disk before renaming it into place, so its
    // like for like is the large write with a sync; the bytes alone are
    // compared without a sync.
    Timing save;
    Timing writeSynced;
    Timing encode;
    Timing writeCached;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        Time(save, [&] { ok = scene.Save(savePath.c_str(), 0) && ok; });
        Time(writeSynced, [&] { ok = OneLargeWrite(writePath, bytes, true) && ok; });
        Time(encode, [&] { ok = WriteOnly(scene, savePath) && ok; });
        Time(writeCached, [&] { ok = OneLargeWrite(writePath, bytes, false) && ok; });
    }
    platform::RemoveFile(savePath);
    platform::RemoveFile(writePath);
    if (!ok) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("scene: %d meshes, %d triangles, %llu bytes; best of %d rounds\n", kMeshes,
                kMeshes * kTrianglesPerMesh, static_cast<unsigned long long>(size), kRounds);
    std::printf("  %-28s %8s %8s  %8s %8s\n", "", "wall ms", "MiB/s", "cpu ms", "MiB/s");
    PrintRow("Save (synced, renamed)", save, mb);
    PrintRow("one large write + sync", writeSynced, mb);
    PrintRow("scene Write, no sync", encode, mb);
    PrintRow("one large write, no sync", writeCached, mb);
    std::printf("throughput ratio Save / large write with sync: %.1f %% (wall)\n",
                100.0 * writeSynced.wall / save.wall);
    std::printf("throughput ratio Write / large write, no sync: %.1f %% (wall), %.1f %% (cpu)\n",
                100.0 * writeCached.wall / encode.wall, 100.0 * writeCached.cpu / encode.cpu);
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
BENCHMARK(BM_FrameClone)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_AddChildCopy)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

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
        folder = platform::FromNativePath(argv[1]);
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
