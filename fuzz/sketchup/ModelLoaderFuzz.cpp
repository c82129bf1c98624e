// Feeds arbitrary bytes to the model loader (never touching the file system).
// A model that loads is triangulated face by face, written as JSON and must
// read back to the same text.
#include "sketchup/model/FaceGeometry.h"
#include "sketchup/read/ModelFile.h"
#include "sketchup/tools/ModelJsonWriter.h"
#include "sketchup/model/Triangulate.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const sk::LoadResult result = sk::LoadModelBytes(data, size, {}, false);
    if (!result.model) {
        if (result.error.empty()) {
            std::abort();  // a refusal always says why
        }
        return 0;
    }
    std::vector<std::uint32_t> indices;
    for (const auto& list : result.model->entities) {
        for (const sk::Face& face : list.faces) {
            indices.clear();
            if (!sk::TriangulateFace(face, sk::FaceNormal(face), indices)) {
                std::abort();
            }
            // Holes that touch the outline or each other are joined without a
            // bridge, so the count can fall below V + 2H - 2, never above it.
            const std::size_t vertices = sk::FaceVertexCount(face);
            const std::size_t most = vertices + 2 * face.inner.size() - 2;
            if (indices.size() % 3 != 0 || indices.size() > 3 * most) {
                std::abort();
            }
            for (const std::uint32_t index : indices) {
                if (index >= vertices) {
                    std::abort();
                }
            }
        }
    }
    const std::string text = sk::WriteModelJson(*result.model);
    const sk::LoadResult again =
        sk::LoadModelBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), {}, false);
    if (!again.model || sk::WriteModelJson(*again.model) != text) {
        std::fprintf(stderr, "round trip failed: %s\n", again.error.c_str());
        std::abort();
    }
    return 0;
}
