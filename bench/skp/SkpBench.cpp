// Reading speed (MB/s, faces/s) of every real .skp file, and the peak heap
// the reader takes relative to the file's size.
#include "sketchup/read/skp/SkpDetails.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace {

// Heap use of the C++ allocations (the model, the inflated model.dat, images).
std::atomic<std::size_t> g_current{0};
// Highest g_current seen since ReadFile last reset it.
std::atomic<std::size_t> g_peak{0};

} // namespace

void* operator new(std::size_t size)
{
    // Sixteen extra bytes hold the requested size ahead of the block, so delete can subtract it;
    // the returned pointer sits 16 bytes past what malloc gave.
    void* p = std::malloc(size + 16);
    if (!p) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(p) = size;
    std::size_t now = g_current += size;
    std::size_t peak = g_peak.load();
    // Raises g_peak to now unless another thread has already set it higher; a failed
    // compare_exchange_weak reloads peak and the loop checks again.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + 16;
}

void operator delete(void* p) noexcept
{
    if (p) {
        char* base = static_cast<char*>(p) - 16;
        // Only pointers returned by the operator new above can come here, since the size is read
        // from their header.
        g_current -= *reinterpret_cast<std::size_t*>(base);
        std::free(base);
    }
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

std::vector<std::uint8_t> Load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void ReadFile(benchmark::State& state, const std::vector<std::uint8_t>& bytes)
{
    sk::skp::SkpCounts counts;
    std::size_t peak = 0;
    for (auto _ : state) {
        sk::Model model;
        std::string error;
        std::size_t before = g_current.load();
        // The peak restarts at the current use, so g_peak - before is the most extra heap this one
        // read held at once.
        g_peak = before;
        if (!sk::skp::ReadSkpCounted(bytes.data(), bytes.size(), model, error, &counts)) {
            state.SkipWithError(error.c_str());
            return;
        }
        peak = std::max(peak, g_peak.load() - before);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    // The faces of one read, scaled by iterations over time, so the counter shows faces per
    // second.
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(counts.faces), benchmark::Counter::kIsIterationInvariantRate);
    // Peak extra heap over file size: 30 MB at peak for a 10 MB file shows as 3.
    state.counters["peak/file"] = static_cast<double>(peak) / static_cast<double>(bytes.size());
}

void RegisterFixtures()
{
    std::filesystem::path folder = std::filesystem::path(TRIVANE_SHARED_DIR) / "fixtures" / "skp";
    std::error_code ec;
    // Without the fixtures folder nothing is registered and the run has no benchmarks.
    if (!std::filesystem::is_directory(folder, ec)) {
        return;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".skp") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Each file is read once here, before any timing; the lambda's copies share the one
        // buffer.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(Load(file));
        benchmark::RegisterBenchmark(("ReadSkp/" + file.stem().string()).c_str(),
                                     [bytes](benchmark::State& state) { ReadFile(state, *bytes); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterFixtures();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
