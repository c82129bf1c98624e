// Faces from loops of vertex ids. SketchUp's loops may pass a vertex twice: a
// chain of edges walked in and out again joins a hole to the outer loop, and
// two parts of a face may touch at one vertex. Such loops are split into
// simple ones before they become faces; two vertices at one point count as
// one there.
#pragma once

#include "sketchup/Model.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sk::skp {

// `loops[0]` is the outer loop, the rest are holes; `position` gives a
// vertex's point; `plane` is the face's plane as stored, its normal the
// front's. Appends one face for each part of the outer loop (normally one),
// each a copy of `prototype` with its loops set and keeping the stored plane
// where the part's own normal differs from it; parts with no area are dropped.
void AppendFaces(std::span<const std::vector<std::int64_t>> loops,
                 const std::function<Point3(std::int64_t)>& position, const Plane& plane, const Face& prototype,
                 std::vector<Face>& out);

} // namespace sk::skp
