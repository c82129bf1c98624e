// Test-only control that makes chosen SketchUp operations fail or report
// fewer items, so that every failure path of a caller can be reached. Not part
// of the shipped interface: the converter library exports none of this.
// Process-wide and not thread-safe, like the operations themselves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sk {

// The operations a fault can be put on.
enum class Operation : std::uint8_t {
    ModelCreateFromFile,
    ModelGetEntities,
    EntitiesGetNumInstances,
    EntitiesGetNumGroups,
    EntitiesGetNumFaces,
    EntitiesGetInstances,
    EntitiesGetGroups,
    EntitiesGetFaces,
    ComponentInstanceGetDefinition,
    ComponentDefinitionGetEntities,
    GroupGetEntities,
    ComponentInstanceGetTransform,
    GroupGetTransform,
    ComponentInstanceGetName,
    ComponentDefinitionGetName,
    GroupGetName,
    DrawingElementGetHidden,
    DrawingElementGetLayer,
    DrawingElementGetMaterial,
    LayerGetVisibility,
    LayerGetName,
    FaceGetNumVertices,
    FaceGetFrontMaterial,
    FaceGetBackMaterial,
    FaceGetNumEdges,
    FaceGetEdges,
    EdgeGetStartVertex,
    EdgeGetEndVertex,
    VertexGetPosition,
    FaceGetUVHelper,
    MeshHelperCreate,
    MeshHelperGetNumTriangles,
    MeshHelperGetNumVertices,
    MeshHelperGetVertices,
    MeshHelperGetNormals,
    MeshHelperGetFrontSTQCoords,
    MeshHelperGetBackSTQCoords,
    MeshHelperGetVertexIndices,
    MaterialGetType,
    MaterialGetName,
    MaterialGetColor,
    MaterialGetOpacity,
    MaterialGetTexture,
    TextureGetFileName,
    TextureWriteToFile,
    TextureGetImageBytes,
    StringCreate,
    StringGetUTF16Length,
    StringGetUTF16,
    Count
};

// Makes `operation` fail with SU_ERROR_GENERIC, leaving its out-values
// unchanged. The first `skip` calls still succeed; after that `times` calls
// fail (all further calls with the default).
void FailOperation(Operation operation, std::uint32_t skip = 0, std::uint32_t times = UINT32_MAX);

// Makes a list getter (EntitiesGetInstances, EntitiesGetGroups,
// EntitiesGetFaces, FaceGetEdges, MeshHelperGetVertices, MeshHelperGetNormals,
// the STQ getters, MeshHelperGetVertexIndices) or a count getter report `by`
// fewer items than it would (never below 0), while still succeeding.
void ShortenList(Operation operation, std::size_t by);

// Removes every fault.
void ClearFaults();

// Clears every fault when it goes out of scope; for tests.
class FaultScope {
public:
    FaultScope() = default;
    FaultScope(const FaultScope&) = delete;
    FaultScope& operator=(const FaultScope&) = delete;
    ~FaultScope() { ClearFaults(); }
};

} // namespace sk
