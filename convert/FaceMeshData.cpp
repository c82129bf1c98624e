/*
 * Reads one face's mesh from the helper lazily and caches each part: Reset points at a new helper
 * and clears every loaded flag, LoadVertices fetches counts, points and normals, Stq fetches one
 * side's texture coordinates, and LoadIndices reads and validates the triangle corners while
 * remembering the outcome. Stq and LoadIndices size their buffers from the counts LoadVertices
 * sets, so after Reset they see zero until LoadVertices has run.
 */
#include "convert/FaceMeshData.h"

#include "sketchup/model/ModelLimits.h"

namespace k2x {

namespace {

// A triangulation never has more than about two triangles a vertex.
constexpr std::size_t kMaxVertices = sk::ModelLimits::kMaxFacePoints;
constexpr std::size_t kMaxTriangles = 2 * sk::ModelLimits::kMaxFacePoints;

} // namespace

void FaceMeshData::Reset(SUMeshHelperHandle h)
{
    helper = h;
    verticesLoaded = false;
    nVertices = 0;
    nTriangles = 0;
    stqLoaded[0] = stqLoaded[1] = false;
    indicesState = 0;
    edgesLoaded = false;
}

void FaceMeshData::LoadVertices()
{
    if (verticesLoaded) {
        return;
    }
    // The flag is set before the limit check, so a face with too many vertices is not asked again
    // and keeps zero counts.
    verticesLoaded = true;
    size_t nv = 0;
    size_t nt = 0;
    SUMeshHelperGetNumVertices(helper, &nv);
    SUMeshHelperGetNumTriangles(helper, &nt);
    // Over the limit, both counts stay zero, so later Stq calls give empty vectors and LoadIndices
    // returns false.
    if (nv > kMaxVertices || nt > kMaxTriangles) {
        return;
    }
    nVertices = nv;
    nTriangles = nt;
    // A list call that fills fewer entries leaves the rest at their presets.
    points.assign(nVertices, SUPoint3D{});
    normals.assign(nVertices, SUVector3D{});
    if (nVertices > 0) {
        size_t got = 0;
        SUMeshHelperGetVertices(helper, nVertices, points.data(), &got);
        SUMeshHelperGetNormals(helper, nVertices, normals.data(), &got);
    }
}

const std::vector<SUSTQ>& FaceMeshData::Stq(int side)
{
    std::vector<SUSTQ>& out = stq[side];
    if (!stqLoaded[side]) {
        stqLoaded[side] = true;
        // Sized by nVertices as it stands when first called; the result is cached even if empty.
        out.assign(nVertices, SUSTQ{});
        if (nVertices > 0) {
            size_t got = 0;
            if (side == 0) {
                SUMeshHelperGetFrontSTQCoords(helper, nVertices, out.data(), &got);
            } else {
                SUMeshHelperGetBackSTQCoords(helper, nVertices, out.data(), &got);
            }
        }
    }
    return out;
}

void FaceMeshData::ScaleStq(int side, double width, double height)
{
    // Each call divides the cached values again: two calls with width 2 divide s by 4.
    LoadVertices();
    Stq(side);
    for (SUSTQ& c : stq[side]) {
        c.s /= width;
        c.t /= height;
    }
}

bool FaceMeshData::LoadIndices()
{
    if (indicesState != 0) {
        return indicesState > 0;
    }
    // Marked unusable before reading, so every early return below leaves a failure that later
    // calls return without reading again.
    indicesState = -1;
    const std::size_t n = 3 * nTriangles;
    indices.assign(n, 0);
    size_t got = 0;
    if (n == 0 || SUMeshHelperGetVertexIndices(helper, n, indices.data(), &got) != SU_OK || got != n) {
        return false;
    }
    for (const size_t index : indices) {
        // One bad corner rejects the whole list: with 4 vertices, an index of 4 fails.
        if (index >= nVertices) {
            return false;
        }
    }
    indicesState = 1;
    return true;
}

} // namespace k2x
