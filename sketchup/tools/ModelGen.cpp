// modelgen: writes one of the generated model shapes the benchmarks measure as
// our JSON form, for measuring whole conversions from the command line.
#include "sketchup/tools/ModelGenerator.h"
#include "sketchup/tools/ModelJsonWriter.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Far beyond any measurement, still within what one machine can hold.
constexpr std::size_t kMaxTriangles = 50'000'000;

// Takes the stream so --help prints to stdout and exits 0, while a wrong argument count prints the
// same text to stderr and exits 2.
void PrintUsage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: modelgen SHAPE TRIANGLES OUT.json\n"
                 "Writes a generated model of about TRIANGLES triangles (placed) in the JSON\n"
                 "model form and prints the exact count. The same arguments give the same file.\n"
                 "SHAPE is one of:\n"
                 "  quads   small quadrilateral faces in groups of %zu\n"
                 "  large   faces of about 256 vertices, some concave, with some holes\n"
                 "  nested  one component's faces placed thousands of times through\n"
                 "          instances and groups six levels deep\n"
                 "  mixed   the generator's default mix: textures, holes, concave outlines\n"
                 "TRIANGLES is a whole number from 1 to %zu.\n",
                 sk::kShapeFacesPerGroup, kMaxTriangles);
}

// Returns 2 so main can return it directly, giving every bad argument the same exit code as a
// usage error; only a failed write or flush returns 1.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "modelgen: %s (modelgen --help for usage)\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc != 4) {
        PrintUsage(stderr);
        return 2;
    }
    // An unknown name yields an empty result, which is tested before it is dereferenced for
    // GenerateShape.
    const auto shape = sk::ShapeFromName(argv[1]);
    if (!shape) {
        return Fail(std::string("unknown shape \"") + argv[1] + "\"; choose quads, large, nested or mixed");
    }
    const std::string_view count = argv[2];
    std::size_t triangles = 0;
    // from_chars into an unsigned type takes no sign, whitespace or prefix and reports values too
    // big for size_t; the end check rejects trailing text, so "12x" parses 12 but still fails.
    const auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), triangles);
    if (count.empty() || ec != std::errc() || end != count.data() + count.size() || triangles == 0 ||
        triangles > kMaxTriangles) {
        return Fail("triangle count \"" + std::string(count) + "\" is not a whole number from 1 to " +
                    std::to_string(kMaxTriangles));
    }
    const sk::Model model = sk::GenerateShape(*shape, triangles);
    std::string error;
    if (!sk::WriteModelJsonFile(model, argv[3], {}, error)) {
        std::fprintf(stderr, "modelgen: %s\n", error.c_str());
        return 1;
    }
    // The count is recomputed from the generated model, since the shape need only come near the
    // requested number of triangles.
    std::printf("%zu triangles\n", sk::PlacedTriangles(model));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
