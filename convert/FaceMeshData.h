// What the mesh helper gives for one face, read once and shared by the face's
// sides (vertices, normals, texture coordinates, triangles, edges).
#pragma once

#include "convert/HiddenEdges.h"
#include "convert/Matrix4d.h"
#include "sketchup/api/SketchUpApi.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace k2x {

struct FaceMeshData {
    explicit FaceMeshData(const NormalTransform& normals) : normalTransform(normals) {}

    // Forgets the previous face.
    void Reset(SUMeshHelperHandle helper);

    // Vertex and triangle counts, points and normals; zero counts when the
    // helper gives none (or more than any face can have).
    void LoadVertices();
    // Texture coordinates of one side (0 front, 1 back).
    const std::vector<SUSTQ>& Stq(int side);
    // Divides one side's s by `width` and t by `height` (a tile size).
    void ScaleStq(int side, double width, double height);
    // Triangle corner indices; false when they cannot be read in full or
    // point past the vertices.
    bool LoadIndices();

    const NormalTransform& normalTransform;
    SUMeshHelperHandle helper{};
    bool verticesLoaded = false;
    std::size_t nVertices = 0;
    std::size_t nTriangles = 0;
    std::vector<SUPoint3D> points;
    std::vector<SUVector3D> normals;
    bool stqLoaded[2] = {false, false};
    std::vector<SUSTQ> stq[2];
    int indicesState = 0;  // 0 not read, 1 usable, -1 unusable
    std::vector<size_t> indices;
    bool edgesLoaded = false;
    // The face's edges, and per triangle its HiddenSides (shared by both
    // sides); the buffers are kept from face to face.
    FaceEdges edges;
    std::vector<SUEdgeHandle> edgeHandles;
    std::vector<EdgeSegment> segments;
    std::vector<std::uint32_t> pointNumbers;
    std::vector<std::uint8_t> hidden;
};

} // namespace k2x
