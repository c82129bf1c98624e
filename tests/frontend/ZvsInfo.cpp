// zvsinfo: a one-screen summary of a ZVS file (parts, meshes, triangles and
// their area, colours, textures and their bitmaps), for looking at a conversion's result.
#include "BitmapSize.h"
#include "ZvsReader.h"
#include "platform/Utf.h"

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kMaxListed = 12; // lines per list, to stay on one screen

std::string Utf8(const std::u16string& text)
{
    return platform::ToUtf8(text);
}

// Counts only the part's own meshes, not its children's. Only faces with exactly three vertex
// indices count, so a four-index face adds 0.
std::size_t Triangles(const zvs::Part& part)
{
    std::size_t n = 0;
    for (const zvs::Mesh& mesh : part.shapes) {
        for (const zvs::Face& face : mesh.faces) {
            n += face.vertexIndices.size() == 3 ? 1 : 0;
        }
    }
    return n;
}

// Walks the tree depth-first, parent before children, indenting two spaces per level. printed and
// skipped are shared across all top-level parts, so only the first 12 parts of the whole file are
// printed. For example, 15 parts give 12 lines and then "... 3 more".
void PrintTree(const zvs::Part& part, int depth, std::size_t& printed, std::size_t& skipped)
{
    if (printed < kMaxListed) {
        std::printf("  %*s%s  (%zu meshes, %zu triangles)\n", depth * 2, "", Utf8(part.name).c_str(),
                    part.shapes.size(), Triangles(part));
        ++printed;
    } else {
        ++skipped;
    }
    for (const zvs::Part& child : part.children) {
        PrintTree(child, depth + 1, printed, skipped);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exits with 2 on wrong usage and 1 when the file cannot be read.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zvsinfo FILE.zvs\n");
        return 2;
    }
    zvs::File file;
    std::string error;
    if (!zvs::ReadZvsFile(argv[1], file, &error)) {
        std::fprintf(stderr, "zvsinfo: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::printf("ZVS file: %s\n", argv[1]);
    std::printf("parts %zu, meshes %zu, triangles %zu, colours %zu, textures %zu\n", zvs::CountParts(file),
                zvs::CountMeshes(file), zvs::CountTriangles(file), file.colors.size(), file.textures.size());
    std::printf("one-side area %.4f m2\n", zvs::OneSideArea(file));

    std::printf("parts:\n");
    std::size_t printed = 0;
    std::size_t skipped = 0;
    for (const zvs::Part& part : file.parts) {
        PrintTree(part, 0, printed, skipped);
    }
    if (skipped > 0) {
        std::printf("  ... %zu more\n", skipped);
    }

    std::printf("colours:\n");
    for (std::size_t i = 0; i < file.colors.size() && i < kMaxListed; ++i) {
        const zvs::Color& color = file.colors[i];
        // Prints elements 0, 1, 2 and 12 of the colour's values array.
        std::printf("  %zu %s  rgb %u %u %u, opacity %u\n", i, Utf8(color.name).c_str(), color.values[0],
                    color.values[1], color.values[2], color.values[12]);
    }
    if (file.colors.size() > kMaxListed) {
        std::printf("  ... %zu more\n", file.colors.size() - kMaxListed);
    }

    std::printf("textures (bitmaps):\n");
    for (std::size_t i = 0; i < file.textures.size() && i < kMaxListed; ++i) {
        const std::string path = Utf8(file.textures[i]);
        // An empty result covers both a missing file and a non-bitmap; this output does not tell
        // them apart.
        const std::optional<BitmapSize> size = ReadBitmapSize(path);
        if (size) {
            std::printf("  %zu %s  %dx%d, %u bits\n", i, path.c_str(), size->width, size->height,
                        size->bitsPerPixel);
        } else {
            std::printf("  %zu %s  (missing or not a bitmap)\n", i, path.c_str());
        }
    }
    // Only the first kMaxListed entries are listed, so 20 textures print 12 lines and then "... 8
    // more".
    if (file.textures.size() > kMaxListed) {
        std::printf("  ... %zu more\n", file.textures.size() - kMaxListed);
    }
    return 0;
}
