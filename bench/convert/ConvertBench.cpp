// K2X_Convert end to end on generated models of 100k, 400k and 1.6M
// triangles: flat, and the same geometry 20 levels deep. Peak memory is
// measured in a fresh process (this program started again with
// --convert-once) so that building the models does not count. A texture used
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
#include <utility>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Faces per part stay well below the 65535 shapes a part record can count
// (ConvertOnePart goes past it).
constexpr std::size_t kFacesPerGroup = 20000;
constexpr int kDeepLevels = 20;

std::size_t Triangles(const sk::Face& face)
{
    std::size_t vertices = face.outer.size();
    for (const auto& hole : face.inner) {
        vertices += hole.size();
    }
    return vertices + 2 * face.inner.size() - 2;
}

// The generated faces, spread over top-level groups (flat) or over groups at
// the bottom of a chain of nested groups (deep): the same geometry either way.
sk::Model Arrange(const sk::Model& source, bool deep)
{
    sk::Model model = source;
    std::vector<sk::Face> faces = std::move(model.entities[0].faces);
    model.entities[0].faces.clear();
    sk::Index parent = 0;
    if (deep) {
        for (int level = 1; level < kDeepLevels; ++level) {
            model.entities.emplace_back();
            const auto entities = static_cast<sk::Index>(model.entities.size() - 1);
            sk::Group group;
            group.name = u"Level";
            group.entities = entities;
            model.entities[static_cast<std::size_t>(parent)].groups.push_back(group);
            parent = entities;
        }
    }
    for (std::size_t first = 0; first < faces.size(); first += kFacesPerGroup) {
        model.entities.emplace_back();
        const auto entities = static_cast<sk::Index>(model.entities.size() - 1);
        const std::size_t last = std::min(faces.size(), first + kFacesPerGroup);
        model.entities.back().faces.assign(faces.begin() + static_cast<std::ptrdiff_t>(first),
                                           faces.begin() + static_cast<std::ptrdiff_t>(last));
        sk::Group group;
        group.name = u"Block";
        group.entities = entities;
        model.entities[static_cast<std::size_t>(parent)].groups.push_back(group);
    }
    return model;
}

struct ModelFiles {
    std::string flat;
    std::string deep;
    std::size_t triangles = 0;
};

using bench::Folder;

// Model files for about `target` triangles, written once.
const ModelFiles& FilesFor(std::size_t target)
{
    static std::map<std::size_t, ModelFiles> cache;
    auto it = cache.find(target);
    if (it != cache.end()) {
        return it->second;
    }
    sk::GeneratorOptions options;
    options.minVertices = 4;
    options.maxVertices = 16;
    options.faces = target / 8;
    sk::Model model = sk::GenerateModel(options);
    std::size_t triangles = 0;
    for (const sk::Face& face : model.entities[0].faces) {
        triangles += Triangles(face);
    }
    // One correction brings the count close to the target.
    options.faces = static_cast<std::size_t>(static_cast<double>(options.faces) * target / triangles);
    model = sk::GenerateModel(options);
    ModelFiles files;
    for (const sk::Face& face : model.entities[0].faces) {
        files.triangles += Triangles(face);
    }
    std::string error;
    files.flat = (Folder() / ("flat-" + std::to_string(target) + ".json")).string();
    files.deep = (Folder() / ("deep-" + std::to_string(target) + ".json")).string();
    if (!sk::WriteModelJsonFile(Arrange(model, false), files.flat, {}, error) ||
        !sk::WriteModelJsonFile(Arrange(model, true), files.deep, {}, error)) {
        std::fprintf(stderr, "cannot write a model file: %s\n", error.c_str());
        std::exit(1);
    }
    return cache.emplace(target, std::move(files)).first->second;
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

void Convert(benchmark::State& state, bool deep, bool listening = false)
{
    const ModelFiles& files = FilesFor(static_cast<std::size_t>(state.range(0)));
    const std::string out = (Folder() / "out.zvs").string();
    for (auto _ : state) {
        const std::int32_t r = ConvertOnce(deep ? files.deep : files.flat, out, listening);
        if (r != 0) {
            state.SkipWithError(("conversion failed: " + std::to_string(r)).c_str());
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(files.triangles);
    state.counters["zvs_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
}

void ConvertFlat(benchmark::State& state)
{
    Convert(state, false);
}

void ConvertDeep(benchmark::State& state)
{
    Convert(state, true);
}

// The same through the extended export with notices and counts asked for:
// these must cost nothing that shows beside ConvertFlat and ConvertDeep.
void ConvertFlatListening(benchmark::State& state)
{
    Convert(state, false, true);
}

void ConvertDeepListening(benchmark::State& state)
{
    Convert(state, true, true);
}

BENCHMARK(ConvertFlat)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ConvertDeep)->Arg(100000)->Arg(400000)->Arg(1600000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ConvertFlatListening)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(ConvertDeepListening)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->MinTime(2);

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
void PeakMemory(benchmark::State& state)
{
    const ModelFiles& files = FilesFor(static_cast<std::size_t>(state.range(0)));
    const std::string out = (Folder() / "peak.zvs").string();
    double peakMb = 0;
    for (auto _ : state) {
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string flag = "--convert-once";
        std::string model = files.flat;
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
        peakMb = static_cast<double>(peakKb) / 1024.0;
    }
    const double zvsMb = static_cast<double>(fs::file_size(out)) / (1024.0 * 1024.0);
    const double modelMb = static_cast<double>(fs::file_size(files.flat)) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peakMb;
    state.counters["zvs_MiB"] = zvsMb;
    state.counters["model_file_MiB"] = modelMb;
    state.counters["peak_per_zvs"] = peakMb / zvsMb;
}
BENCHMARK(PeakMemory)->Arg(1600000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
