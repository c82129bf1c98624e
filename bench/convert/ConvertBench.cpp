// K2X_Convert end to end on the generated model shapes at 1.6M triangles, and
// on the default mix at 100k, 400k and 1.6M, flat and 20 levels deep. Peak
// memory, per shape, is measured in a fresh process (this program started
// again with --convert-once) so that building the models does not count. A texture used
// by 2,000 instances of one definition, good and broken, shows what a texture
// without a bitmap costs.
#include "bench/convert/BenchFolder.h"
#include "convert/K2XConvert.h"
#include "image/PngCodec.h"
#include "platform/NativePath.h"
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The deep arrangement: the groups of faces 20 levels down.
constexpr int kDeepLevels = 20;

struct ModelFile {
    std::string path;
    std::size_t triangles = 0;
};

using bench::Folder;

// A model file of the shape with about `target` triangles, written once.
const ModelFile& FileFor(sk::ModelShape shape, std::size_t target, int depth = 0)
{
    static std::map<std::tuple<sk::ModelShape, std::size_t, int>, ModelFile> cache;
    const auto key = std::make_tuple(shape, target, depth);
    auto it = cache.find(key);
    if (it != cache.end()) {
        return it->second;
    }
    const sk::Model model = sk::GenerateShape(shape, target, depth);
    ModelFile file;
    file.triangles = sk::PlacedTriangles(model);
    file.path = (Folder() / (std::string(sk::ShapeName(shape)) + "-" + std::to_string(depth) + "-" +
                             std::to_string(target) + ".json"))
                    .string();
    std::string error;
    if (!sk::WriteModelJsonFile(model, file.path, {}, error)) {
        std::fprintf(stderr, "cannot write a model file: %s\n", error.c_str());
        std::exit(1);
    }
    return cache.emplace(key, std::move(file)).first->second;
}

void CountNotice(void* user, const K2XNotice*)
{
    ++*static_cast<std::uint64_t*>(user);
}

// Texture bitmaps go beside the output file. With `listening` the caller
// asks for notices and counts, as a batch report does.
std::int32_t ConvertOnce(const std::string& modelPath, const std::string& outPath, bool listening = false)
{
    const std::u16string model = platform::FromNativePath(modelPath);
    const std::u16string temp = platform::FromNativePath(fs::path(outPath).parent_path().native()) + u"/";
    const std::u16string out = platform::FromNativePath(outPath);
    if (!listening) {
        return K2X_Convert(model.c_str(), temp.c_str(), out.c_str(), u"Bench");
    }
    std::uint64_t notices = 0;
    K2XConvertCounts counts{};
    const K2XConvertOptions options{sizeof(K2XConvertOptions), 0, nullptr, nullptr, nullptr,
                                    CountNotice, &notices, &counts};
    const std::int32_t r = K2X_ConvertWithOptions(model.c_str(), temp.c_str(), out.c_str(), u"Bench", &options);
    benchmark::DoNotOptimize(counts);
    return r;
}

void Convert(benchmark::State& state, sk::ModelShape shape, int depth, bool listening)
{
    const ModelFile& file = FileFor(shape, static_cast<std::size_t>(state.range(0)), depth);
    const std::string out = (Folder() / "out.zvs").string();
    for (auto _ : state) {
        const std::int32_t r = ConvertOnce(file.path, out, listening);
        if (r != 0) {
            state.SkipWithError(("conversion failed: " + std::to_string(r)).c_str());
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(file.triangles);
    state.counters["triangles_per_s"] = benchmark::Counter(
        static_cast<double>(file.triangles) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["zvs_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

// Rates are per second of wall time, the measure of the conversion's goal.
void Timing(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
}

// Each shape at 1.6M triangles; the default mix also at smaller sizes and 20
// levels deep, where the cost should grow linearly.
BENCHMARK_CAPTURE(Convert, quads, sk::ModelShape::Quads, 0, false)->Arg(1600000)->Apply(Timing);
BENCHMARK_CAPTURE(Convert, large, sk::ModelShape::Large, 0, false)->Arg(1600000)->Apply(Timing);
BENCHMARK_CAPTURE(Convert, nested, sk::ModelShape::Nested, 0, false)->Arg(1600000)->Apply(Timing);
BENCHMARK_CAPTURE(Convert, mixed, sk::ModelShape::Mixed, 0, false)
    ->Arg(100000)->Arg(400000)->Arg(1600000)->Apply(Timing);
BENCHMARK_CAPTURE(Convert, deep, sk::ModelShape::Mixed, kDeepLevels - 1, false)
    ->Arg(100000)->Arg(400000)->Arg(1600000)->Apply(Timing);

// The same through the extended export with notices and counts asked for:
// these must cost nothing that shows beside the plain ones.
BENCHMARK_CAPTURE(Convert, mixed_listening, sk::ModelShape::Mixed, 0, true)
    ->Arg(100000)->Arg(400000)->Apply(Timing);
BENCHMARK_CAPTURE(Convert, deep_listening, sk::ModelShape::Mixed, kDeepLevels - 1, true)
    ->Arg(100000)->Arg(400000)->Apply(Timing);

constexpr int kTextureUsers = 2000;

// One square textured with `image` (kept as "wood.png") in a definition
// placed kTextureUsers times; the model file's path.
std::string SharedTextureModel(bool broken)
{
    const fs::path path = Folder() / (broken ? "broken-texture.json" : "good-texture.json");
    if (fs::exists(path)) {
        return path.string();
    }
    std::vector<std::uint8_t> image;
    if (broken) {
        image = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    } else {
        const std::u16string png = platform::FromNativePath((Folder() / "source.png").native());
        std::vector<std::uint8_t> pixels(64 * 64 * 3, 128);
        if (image::WritePng(false, png, pixels.data(), 64, 64) != 0) {
            std::fprintf(stderr, "cannot write the texture image\n");
            std::exit(1);
        }
        std::FILE* file = std::fopen((Folder() / "source.png").c_str(), "rb");
        int c = 0;
        while (file != nullptr && (c = std::fgetc(file)) != EOF) {
            image.push_back(static_cast<std::uint8_t>(c));
        }
        if (file != nullptr) {
            std::fclose(file);
        }
    }
    sk::Model model;
    model.layers.push_back({u"Layer0", true});
    sk::Material material;
    material.name = u"Wood";
    material.type = sk::MaterialType::Textured;
    material.texture = sk::Texture{u"C:\\Textures\\wood.png", std::move(image), 64, 64, 10, 10};
    model.materials.push_back(std::move(material));
    model.entities.resize(2);
    sk::Face face;
    face.outer = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    face.front.material = 0;
    model.entities[1].faces.push_back(face);
    model.definitions.push_back({u"Plank", 1});
    for (int i = 0; i < kTextureUsers; ++i) {
        sk::Instance instance;
        instance.definition = 0;
        instance.transform[12] = 2.0 * i;
        model.entities[0].instances.push_back(instance);
    }
    std::string error;
    if (!sk::WriteModelJsonFile(model, path.string(), {}, error)) {
        std::fprintf(stderr, "cannot write a model file: %s\n", error.c_str());
        std::exit(1);
    }
    return path.string();
}

// Each run starts with an empty temporary folder; what it leaves there is
// counted.
void SharedTexture(benchmark::State& state)
{
    const bool broken = state.range(0) != 0;
    const std::string model = SharedTextureModel(broken);
    const fs::path temp = Folder() / "shared-texture";
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(temp);
        fs::create_directories(temp);
        state.ResumeTiming();
        const std::int32_t r = ConvertOnce(model, (temp / "out.zvs").string());
        if ((r == 0) == broken) {
            state.SkipWithError(("unexpected result: " + std::to_string(r)).c_str());
            return;
        }
        state.PauseTiming();
        left = static_cast<std::size_t>(std::distance(fs::directory_iterator(temp), fs::directory_iterator()));
        state.ResumeTiming();
    }
    // The output itself is one of them.
    state.counters["files_left"] = static_cast<double>(left);
}
BENCHMARK(SharedTexture)->ArgName("broken")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2);

// A level of more single-triangle faces than one part record can count (a
// terrain in one group): its meshes are spread over extra parts.
void ConvertOnePart(benchmark::State& state)
{
    const auto triangles = static_cast<std::size_t>(state.range(0));
    static std::map<std::size_t, std::string> files;
    std::string& file = files[triangles];
    if (file.empty()) {
        sk::Model model;
        model.layers.push_back({u"Layer0", true});
        model.entities.resize(2);
        sk::Group group;
        group.name = u"Terrain";
        group.entities = 1;
        model.entities[0].groups.push_back(group);
        for (std::size_t i = 0; i < triangles; ++i) {
            const double x = static_cast<double>(i % 1000);
            const double y = static_cast<double>(i / 1000);
            sk::Face face;
            face.outer = {{x, y, 0}, {x + 1, y, 0}, {x, y + 1, 0}};
            model.entities[1].faces.push_back(std::move(face));
        }
        std::string error;
        file = (Folder() / ("one-part-" + std::to_string(triangles) + ".json")).string();
        if (!sk::WriteModelJsonFile(model, file, {}, error)) {
            std::fprintf(stderr, "cannot write a model file: %s\n", error.c_str());
            std::exit(1);
        }
    }
    const std::string out = (Folder() / "out.zvs").string();
    for (auto _ : state) {
        const std::int32_t r = ConvertOnce(file, out);
        if (r != 0) {
            state.SkipWithError(("conversion failed: " + std::to_string(r)).c_str());
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["zvs_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}
BENCHMARK(ConvertOnePart)->Arg(65535)->Arg(200000)->Unit(benchmark::kMillisecond)->MinTime(2);

// Peak resident memory of one conversion in a fresh process, against the
// size of the file it writes.
void PeakMemory(benchmark::State& state, sk::ModelShape shape)
{
    const ModelFile& file = FileFor(shape, static_cast<std::size_t>(state.range(0)));
    const std::string out = (Folder() / "peak.zvs").string();
    double peakBytes = 0;
    for (auto _ : state) {
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string flag = "--convert-once";
        std::string model = file.path;
        std::string output = out;
        char* argv[] = {self.data(), flag.data(), model.data(), output.data(), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the measuring process");
            return;
        }
        int status = 0;
        long peakKb = 0;
        std::FILE* peak = nullptr;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            (peak = std::fopen((out + ".peak").c_str(), "r")) == nullptr || std::fscanf(peak, "%ld", &peakKb) != 1) {
            if (peak != nullptr) {
                std::fclose(peak);
            }
            state.SkipWithError("the measuring process failed");
            return;
        }
        std::fclose(peak);
        peakBytes = static_cast<double>(peakKb) * 1024.0;
    }
    const auto zvsBytes = static_cast<double>(fs::file_size(out));
    using benchmark::Counter;
    state.counters["triangles"] = static_cast<double>(file.triangles);
    state.counters["peak_bytes"] = Counter(peakBytes, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["zvs_bytes"] = Counter(zvsBytes, Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["model_bytes"] =
        Counter(static_cast<double>(fs::file_size(file.path)), Counter::kDefaults, Counter::OneK::kIs1024);
    state.counters["peak_per_zvs"] = peakBytes / zvsBytes;
}
void Once(benchmark::internal::Benchmark* b)
{
    b->Arg(1600000)->Unit(benchmark::kMillisecond)->Iterations(1);
}
BENCHMARK_CAPTURE(PeakMemory, quads, sk::ModelShape::Quads)->Apply(Once);
BENCHMARK_CAPTURE(PeakMemory, large, sk::ModelShape::Large)->Apply(Once);
BENCHMARK_CAPTURE(PeakMemory, nested, sk::ModelShape::Nested)->Apply(Once);
BENCHMARK_CAPTURE(PeakMemory, mixed, sk::ModelShape::Mixed)->Apply(Once);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--convert-once") == 0) {
        if (ConvertOnce(argv[2], argv[3]) != 0) {
            return 1;
        }
        // The high-water mark of this process's own memory (a maximum from
        // getrusage could include the parent's, inherited across exec).
        std::FILE* status = std::fopen("/proc/self/status", "r");
        std::FILE* peak = std::fopen((std::string(argv[3]) + ".peak").c_str(), "w");
        char line[256];
        while (status != nullptr && peak != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, "VmHWM:", 6) == 0) {
                std::fputs(line + 6, peak);
            }
        }
        const bool ok = status != nullptr && peak != nullptr;
        if (status != nullptr) {
            std::fclose(status);
        }
        if (peak != nullptr && std::fclose(peak) != 0) {
            return 1;
        }
        return ok ? 0 : 1;
    }
    return bench::RunBenchmarks(argc, argv);
}
