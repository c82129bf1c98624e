// Faces from their edge uses, the same for both containers: the uses are
// chained into loops of vertex ids (LoopChain), and the loops become faces
// (AppendFaces). SketchUp's loops may pass a vertex twice: a chain of edges
// walked in and out again joins a hole to the outer loop, and two parts of a
// face may touch at one vertex. Such loops are split into simple ones before
// they become faces; two vertices at one point count as one there.
#pragma once

#include "sketchup/model/Model.h"
#include "sketchup/model/SkipCounts.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sk::skp {

// Chains one face's edge uses, loop by loop, into loops of vertex ids: each
// use must start where the one before it ended, and a loop's last use end
// where its first began. A face where this fails, that has no loop, or one of
// whose uses names an edge or vertex the file lacks is left out and counted,
// and the rest of the model still converts. Finish ends a face; the buffers
// are kept for the next.
class LoopChain {
public:
    void StartLoop();
    // The current loop's next use, walked from vertex `from` to vertex `to`.
    void Add(std::int64_t from, std::int64_t to);
    // A use that names an edge or vertex the file lacks.
    void Break() { broken_ = true; }
    // Once broken, the rest of the face need not be looked at.
    bool Broken() const { return broken_; }
    // The face's loops, the outer one first, valid until the next StartLoop;
    // empty when the face is left out, which is then counted in `skipped`.
    std::span<const std::vector<std::int64_t>> Finish(SkipCounts& skipped);

private:
    void CloseLoop();

    std::vector<std::vector<std::int64_t>> loops_;
    std::size_t count_ = 0;  // loops of the current face
    std::int64_t first_ = 0;
    std::int64_t end_ = 0;
    bool used_ = false;  // the current loop has a use
    bool broken_ = false;
};

// `loops[0]` is the outer loop, the rest are holes; `position` gives a
// vertex's point; `plane` is the face's plane as stored, its normal the
// front's. Appends one face for each part of the outer loop (normally one),
// each a copy of `prototype` with its loops set and keeping the stored plane
// where the part's own normal differs from it; parts with no area are dropped.
void AppendFaces(std::span<const std::vector<std::int64_t>> loops,
                 const std::function<Point3(std::int64_t)>& position, const Plane& plane, Face prototype,
                 std::vector<Face>& out);

} // namespace sk::skp
