// Splitting a face into triangles without adding points: ear clipping after
// joining every hole to the outer loop by a bridge. A spatial grid over the
// reflex corners keeps each ear test short, so large faces stay fast.
#pragma once

#include "sketchup/model/Model.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sk {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// `points` holds all loops one after the other, outer loop first; loopSizes
// gives each loop's length. Appends three indices into `points` per triangle,
// wound the way the outer loop turns. For P points in all loops and H
// holes that is P + 2H - 2 triangles (P >= 3, every loop at least 3 points).
// Holes that share a point (same coordinates) with the outer loop or with
// each other are joined there, not bridged: only a group of touching holes
// clear of the outer loop takes a bridge, so the count is then P + 2B - 2
// for B such groups (and free holes), the areas still adding up to the
// face's. Where touching loops close a ring (holes touching in a circle, a
// hole touching the outer loop twice), the part inside meets the rest only
// at points and is cut on its own: two triangles fewer for each such part. A loop that crosses itself (thin faces do within rounding)
// encloses parts wound the other way: each is covered once too, its
// triangles turned to the outline's winding. Points on (or within rounding
// of) a line through other points give no flat triangle where the polygon
// can be cut without one. Input tangled past that still gets that many
// triangles, some of them then overlapping or flat. Returns
// false (appending nothing) for loops of fewer than 3 points.
bool TriangulatePolygon(std::span<const Point2> points, std::span<const std::size_t> loopSizes,
                        std::vector<std::uint32_t>& indices);

// Triangulates a face in its plane, `normal` being its unit front normal.
// Indices count the face's vertices outer loop first, then the holes in order;
// triangles are counter-clockwise seen from the front.
bool TriangulateFace(const Face& face, Point3 normal, std::vector<std::uint32_t>& indices);

} // namespace sk
