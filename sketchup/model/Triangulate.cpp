#include "sketchup/model/Triangulate.h"

#include "sketchup/model/DirectedEdgeMap.h"
#include "sketchup/model/Vector3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sk {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A corner lies on the line between its neighbours when the line from
// either neighbour to it turns off the line between them by less than this
// (the angle's sine); a triangle with it as the tip would stand flat.
constexpr double kFlat = 1e-5;

// A triangle thinner than this (as the sine above) faces whichever way the
// points' rounding off the plane tips it in space: it is cut the other way
// with its neighbour where that helps.
constexpr double kThin = 1e-4;

// Corners set aside on the edge from a ring corner to its next, in order;
// each sits on that edge and becomes the tip of its own triangle when the
// edge is cut. Kept apart from the nodes, as few faces need it.
struct OnEdgeList {
    std::uint32_t first = kNone;  // of the ring corner's edge
    std::uint32_t last = kNone;
    std::uint32_t next = kNone;   // of a corner set aside: the one after it
    std::uint32_t owner = kNone;  // of a corner set aside: the corner it was set aside to
};

// How thin triangle (a, b, c) is: the sine of the angle between its longest
// edge and the shorter of the other two; 0 for points on a line. Where that
// is certainly above `limit` (at least kFlat) it gives infinity instead,
// found without the square root: the squares compared with a margin (1e-4)
// far wider than the rounding of either way, so every comparison with
// `limit` decides as on the sine itself.
template <typename P>
double Thinness(const P& a, const P& b, const P& c, int& tip, double limit)
{
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double lengths[3] = {(c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y),
                               (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y),
                               (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)};  // facing each corner
    tip = lengths[0] >= lengths[1] ? (lengths[0] >= lengths[2] ? 0 : 2) : (lengths[1] >= lengths[2] ? 1 : 2);
    const double shorter = std::min(lengths[(tip + 1) % 3], lengths[(tip + 2) % 3]);
    const double product = lengths[tip] * shorter;
    // Only with both sides normal and finite is each rounding relative.
    const double bound = product * (limit * limit);
    const double square = turn * turn;
    if (bound >= std::numeric_limits<double>::min() && square <= std::numeric_limits<double>::max() &&
        square > bound * 1.0001) {
        return std::numeric_limits<double>::infinity();
    }
    const double scale = std::sqrt(product);
    return scale > 0.0 ? std::fabs(turn) / scale : 0.0;
}

// One corner of the polygon being cut, in a circular doubly linked list.
struct Node {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t index = 0;  // into the caller's points
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
    std::uint32_t loop = 0;
    std::int32_t spot = -1;  // group of corners at one position, -1 when alone
    bool aside = false;  // set aside on an edge (see OnEdge) and not yet cut
    bool removed = false;
    bool inGrid = false;
};

// Twice the signed area of (a, b, c): > 0 when counter-clockwise.
inline double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

class Cutter {
public:
    explicit Cutter(std::span<const Point2> points) : m_points(points), m_ringSize(points.size())
    {
        m_nodes.reserve(points.size() * 2);
    }

    // Links a loop and returns one of its nodes; `wantCounterClockwise` fixes
    // the direction whatever the loop's own.
    std::uint32_t LinkLoop(std::size_t first, std::size_t size, bool wantCounterClockwise)
    {
        double area = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            const Point2& a = m_points[first + i];
            const Point2& b = m_points[first + (i + 1) % size];
            area += (a.x - b.x) * (a.y + b.y);
        }
        const bool reverse = (area > 0.0) != wantCounterClockwise;
        if (m_nodes.empty()) {
            m_outerReversed = reverse;
        }
        const auto base = static_cast<std::uint32_t>(m_nodes.size());
        if (m_nodes.empty()) {
            m_outer = base;
        }
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t k = reverse ? size - 1 - i : i;
            Node node;
            node.x = m_points[first + k].x;
            node.y = m_points[first + k].y;
            node.index = static_cast<std::uint32_t>(first + k);
            node.prev = base + static_cast<std::uint32_t>((i + size - 1) % size);
            node.next = base + static_cast<std::uint32_t>((i + 1) % size);
            node.loop = m_loops;
            m_nodes.push_back(node);
        }
        ++m_loops;
        return base;
    }

    // Groups the corners that share a position, across loops or within one.
    // Returns whether a hole shares a position with another loop.
    bool FindSharedSpots()
    {
        const auto total = static_cast<std::uint32_t>(m_nodes.size());
        std::vector<std::uint32_t> order(total);
        for (std::uint32_t i = 0; i < total; ++i) {
            if (!std::isfinite(m_nodes[i].x) || !std::isfinite(m_nodes[i].y)) {
                return false;  // nothing to sort by
            }
            order[i] = i;
        }
        std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return LeftOf(a, b); });
        bool touching = false;
        for (std::size_t i = 0; i < order.size();) {
            std::size_t j = i + 1;
            while (j < order.size() && SameSpot(m_nodes[order[i]], m_nodes[order[j]])) {
                ++j;
            }
            if (j - i > 1) {
                const auto spot = static_cast<std::int32_t>(m_spots.size());
                m_spots.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(i),
                                     order.begin() + static_cast<std::ptrdiff_t>(j));
                for (std::size_t k = i; k < j; ++k) {
                    Node& n = m_nodes[order[k]];
                    n.spot = spot;
                    touching = touching || n.loop != m_nodes[order[i]].loop;
                    if (m_loopSpots.empty()) {
                        m_loopSpots.resize(m_loops);
                    }
                    auto& list = m_loopSpots[n.loop];
                    if (list.empty() || list.back() != spot) {
                        list.push_back(spot);
                    }
                }
            }
            i = j;
        }
        m_spotJoined.assign(m_spots.size(), false);
        return touching;
    }

    // Joins every loop not yet joined that shares a position with a joined
    // one, at that position and without a bridge: the loops then touch there,
    // as they do in the face. A bridge from elsewhere would cut the face
    // apart at the shared point.
    void JoinTouching(std::vector<bool>& joined, std::vector<std::uint32_t> pending)
    {
        while (!pending.empty()) {
            const std::uint32_t loop = pending.back();
            pending.pop_back();
            if (m_loopSpots.empty()) {
                return;
            }
            for (const std::int32_t s : m_loopSpots[loop]) {
                // One pass over a spot joins all of its loops.
                if (m_spotJoined[static_cast<std::size_t>(s)]) {
                    continue;
                }
                m_spotJoined[static_cast<std::size_t>(s)] = true;
                const std::vector<std::uint32_t>& spot = m_spots[static_cast<std::size_t>(s)];
                SeparateAt(spot, joined);
                for (std::size_t k = 0; k < spot.size(); ++k) {
                    const std::uint32_t h = spot[k];
                    if (joined[m_nodes[h].loop]) {
                        continue;
                    }
                    Merge(RingCopyFor(spot, h, joined), h);
                    joined[m_nodes[h].loop] = true;
                    pending.push_back(m_nodes[h].loop);
                }
            }
        }
    }

    std::uint32_t LoopOf(std::uint32_t node) const { return m_nodes[node].loop; }

    // Loops joined before, standing at a spot reached again: touching holes
    // that close a ring (or a hole touching the outline twice) enclose part
    // of the face, which meets the rest only at such points. There the ring
    // passes twice, its two corners each holding the other; swapping their
    // successors cuts that part off as a ring of its own.
    void SeparateAt(const std::vector<std::uint32_t>& spot, const std::vector<bool>& joined)
    {
        m_spotWork += spot.size() * spot.size();
        if (m_spotWork > kSpotBudget) {
            return;
        }
        for (const std::uint32_t h : spot) {
            if (!joined[m_nodes[h].loop]) {
                continue;
            }
            for (const std::uint32_t r : spot) {
                if (r == h || m_nodes[r].loop == m_nodes[h].loop || !joined[m_nodes[r].loop]) {
                    continue;
                }
                const Node& hp = m_nodes[m_nodes[h].prev];
                const Node& hn = m_nodes[m_nodes[h].next];
                const Node& rp = m_nodes[m_nodes[r].prev];
                const Node& rn = m_nodes[m_nodes[r].next];
                if (LocallyInside(r, hp.x, hp.y) && LocallyInside(r, hn.x, hn.y) && LocallyInside(h, rp.x, rp.y) &&
                    LocallyInside(h, rn.x, rn.y)) {
                    Merge(r, h);
                    if (m_heads.empty()) {
                        m_heads.push_back(m_outer);
                    }
                    m_heads.push_back(r);
                    m_heads.push_back(h);
                    break;
                }
            }
        }
    }

    // Whether the face fell into several rings at shared points.
    bool Separated() const { return !m_heads.empty(); }

    // Calls f(node, size) once for each ring.
    template <typename F>
    void ForEachRing(F&& f) const
    {
        std::vector<bool> seen(m_nodes.size(), false);
        for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
            if (seen[i]) {
                continue;
            }
            std::size_t size = 0;
            std::uint32_t p = i;
            do {
                seen[p] = true;
                ++size;
                p = m_nodes[p].next;
            } while (p != i && size <= m_nodes.size());
            f(i, size);
        }
    }

    // Calls f(loop, loop) for loops standing at one spot.
    template <typename F>
    void ForEachTouch(F&& f) const
    {
        for (const auto& spot : m_spots) {
            for (std::size_t k = 1; k < spot.size(); ++k) {
                f(m_nodes[spot[0]].loop, m_nodes[spot[k]].loop);
            }
        }
    }

    // Joins the hole's ring at its leftmost corner to the ring through `outer`.
    // Finding a bridge scans the whole ring, so very many holes in a very
    // large face would take quadratic time; past a budget the remaining holes
    // are chained to the hole joined before them instead.
    void JoinHole(std::uint32_t leftmost, std::uint32_t outer)
    {
        const std::uint64_t ring = m_nodes.size();
        const bool affordable = m_bridgeWork + ring <= kBridgeBudget || m_lastJoined == kNoNode;
        m_bridgeWork += ring;
        Split(affordable ? FindBridge(leftmost, outer) : m_lastJoined, leftmost);
        m_lastJoined = leftmost;
        m_ringSize += 2;
    }

    std::size_t RingSize() const { return m_ringSize; }

    bool LeftOf(std::uint32_t a, std::uint32_t b) const
    {
        const Node& na = m_nodes[a];
        const Node& nb = m_nodes[b];
        return na.x < nb.x || (na.x == nb.x && na.y < nb.y);
    }

    bool OuterWasReversed() const { return m_outerReversed; }

    // A careful cut also keeps every other corner out of an ear and its new
    // edge clear of the ring's edges: slower, but right on loops that cross
    // themselves within rounding, as thin faces read from files do.
    void SetCareful() { m_careful = true; }

    // Whether a triangle was cut turned against the outline: the cut then
    // covered some area twice and some outside the polygon.
    bool Flipped() const { return m_flipped; }

    std::uint32_t Leftmost(std::uint32_t start) const
    {
        std::uint32_t best = start;
        std::uint32_t p = start;
        do {
            const Node& n = m_nodes[p];
            const Node& b = m_nodes[best];
            if (n.x < b.x || (n.x == b.x && n.y < b.y)) {
                best = p;
            }
            p = n.next;
        } while (p != start);
        return best;
    }

    void Cut(std::uint32_t start, std::size_t count, std::vector<std::uint32_t>& out)
    {
        BuildGrid(start);
        // Simple polygons cut in about linear time; tangled input could take
        // quadratic time, so past this much work the cut stops looking for
        // true ears and takes convex corners as they come.
        m_budget = 64 * static_cast<std::uint64_t>(count) + 20'000'000;
        std::uint32_t ear = start;
        SetAsideFlat(count, ear);  // the straight corners BuildGrid found
        std::uint32_t stop = ear;
        std::size_t misses = 0;
        while (count > 3) {
            const std::uint32_t next = m_nodes[ear].next;
            if (m_budget == 0) {
                // Out of patience: any convex corner within a few steps, else this one.
                if (Turn(ear) > 0.0 || ++misses > 8) {
                    misses = 0;
                    Clip(ear, out);
                    --count;
                }
                ear = next;
                continue;
            }
            const int side = m_careful ? CarefulEar(ear, count) : (IsEar(ear) ? 1 : 0);
            if (side != 0) {
                Clip(ear, out, side < 0);
                --count;
                ear = next;
                stop = ear;
                continue;
            }
            ear = next;
            if (ear == stop) {
                // A whole round without an ear: only a polygon that is not
                // simple (or rounding) gets here. Cut the most convex corner
                // (a careful cut: the flattest), so that the count stays
                // right and the loop ends.
                const std::uint32_t forced = m_careful ? Flattest(ear) : MostConvex(ear);
                const std::uint32_t after = m_nodes[forced].next;
                // A careful cut turns it to face the front like an ear: it
                // spans a crossing, wound partly each way.
                Clip(forced, out, m_careful && Turn(forced) < 0.0);
                --count;
                ear = after;
                stop = after;
            }
        }
        // The last triangle: a careful cut turns it like any other ear.
        const Node& n = m_nodes[ear];
        const double turn = Turn(ear);
        const bool turned = m_careful && turn < 0.0;
        m_flipped = m_flipped || (!m_careful && turn < 0.0);
        Emit(n.prev, ear, n.next, OnEdge(n.prev), OnEdge(ear), OnEdge(n.next), turned, out);
    }

    // Work spent so far; false once the budget is gone.
    bool Spend(std::uint64_t work)
    {
        m_budget = work >= m_budget ? 0 : m_budget - work;
        return m_budget > 0;
    }

private:
    double Turn(std::uint32_t i) const
    {
        const Node& b = m_nodes[i];
        const Node& a = m_nodes[b.prev];
        const Node& c = m_nodes[b.next];
        return Orient(a.x, a.y, b.x, b.y, c.x, c.y);
    }

    bool SameSpot(const Node& a, const Node& b) const { return a.x == b.x && a.y == b.y; }

    // Whether `target` lies inside the corner at `at` (between its two edges,
    // on the polygon's inner side).
    bool LocallyInside(std::uint32_t at, double tx, double ty) const
    {
        const Node& b = m_nodes[at];
        const Node& a = m_nodes[b.prev];
        const Node& c = m_nodes[b.next];
        const bool leftOfIn = Orient(a.x, a.y, b.x, b.y, tx, ty) >= 0.0;
        const bool leftOfOut = Orient(b.x, b.y, c.x, c.y, tx, ty) >= 0.0;
        if (Orient(a.x, a.y, b.x, b.y, c.x, c.y) >= 0.0) {
            return leftOfIn && leftOfOut;
        }
        return leftOfIn || leftOfOut;
    }

    // The corner of the outer ring that the hole's leftmost point sees along
    // a ray to the left (or a corner nearer in angle that blocks that view).
    std::uint32_t FindBridge(std::uint32_t holeNode, std::uint32_t outer)
    {
        const double hx = m_nodes[holeNode].x;
        const double hy = m_nodes[holeNode].y;
        double qx = -std::numeric_limits<double>::infinity();
        std::uint32_t m = std::numeric_limits<std::uint32_t>::max();
        const std::vector<std::uint32_t> rings = RingsJoined(outer);
        for (const std::uint32_t start : rings) {
            std::uint32_t p = start;
            do {
                const Node& a = m_nodes[p];
                const Node& b = m_nodes[a.next];
                // Edges running downwards face the hole from its left.
                if (hy <= a.y && hy >= b.y && a.y != b.y) {
                    const double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
                    if (x <= hx && x > qx) {
                        qx = x;
                        // The edge's left end: its right end may lie right of the
                        // hole, and a bridge there would cross the hole.
                        m = a.x < b.x ? p : a.next;
                        if (x == hx) {
                            return PickCopy(m, hx, hy);
                        }
                    }
                }
                p = a.next;
            } while (p != start);
        }
        if (m == std::numeric_limits<std::uint32_t>::max()) {
            // Nothing to the left: the hole is not inside. Bridge to the
            // nearest corner so the cut still ends with the right count.
            return Nearest(outer, hx, hy);
        }
        // Corners inside the triangle (hole point, ray hit, m) would block
        // the bridge; the one with the smallest angle to the ray is visible.
        const double mx = m_nodes[m].x;
        const double my = m_nodes[m].y;
        double bestTan = std::numeric_limits<double>::infinity();
        std::uint32_t best = m;
        for (const std::uint32_t start : rings) {
            std::uint32_t p = start;
            do {
                const Node& n = m_nodes[p];
                if (n.x >= mx && n.x <= hx && n.x != hx && p != m) {
                    const bool inside = hy < my ? InTriangle(hx, hy, mx, my, qx, hy, n.x, n.y)
                                                : InTriangle(qx, hy, mx, my, hx, hy, n.x, n.y);
                    if (inside) {
                        const double tan = std::fabs(hy - n.y) / (hx - n.x);
                        const Node& bn = m_nodes[best];
                        if (LocallyInside(p, hx, hy) && (tan < bestTan || (tan == bestTan && n.x > bn.x))) {
                            best = p;
                            bestTan = tan;
                        }
                    }
                }
                p = n.next;
            } while (p != start);
        }
        return PickCopy(best, hx, hy);
    }

    // One corner of each ring holes may be bridged to: the outline's, and
    // those cut off at shared points.
    std::vector<std::uint32_t> RingsJoined(std::uint32_t outer) const
    {
        if (m_heads.empty()) {
            return {outer};
        }
        std::vector<std::uint32_t> rings;
        std::vector<bool> seen(m_nodes.size(), false);
        for (const std::uint32_t head : m_heads) {
            if (seen[head]) {
                continue;
            }
            rings.push_back(head);
            std::uint32_t p = head;
            do {
                seen[p] = true;
                p = m_nodes[p].next;
            } while (p != head);
        }
        return rings;
    }

    // Earlier bridges leave two corners at one spot; take the one whose
    // corner opens towards the hole.
    std::uint32_t PickCopy(std::uint32_t m, double hx, double hy) const
    {
        if (LocallyInside(m, hx, hy)) {
            return m;
        }
        std::uint32_t p = m_nodes[m].next;
        while (p != m) {
            if (SameSpot(m_nodes[p], m_nodes[m]) && LocallyInside(p, hx, hy)) {
                return p;
            }
            p = m_nodes[p].next;
        }
        return m;
    }

    std::uint32_t Nearest(std::uint32_t start, double x, double y) const
    {
        std::uint32_t best = start;
        double bestDistance = std::numeric_limits<double>::infinity();
        std::uint32_t p = start;
        do {
            const Node& n = m_nodes[p];
            const double d = (n.x - x) * (n.x - x) + (n.y - y) * (n.y - y);
            if (d < bestDistance) {
                bestDistance = d;
                best = p;
            }
            p = n.next;
        } while (p != start);
        return best;
    }

    static bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                           double py)
    {
        return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
               (bx - px) * (cy - py) >= (cx - px) * (by - py);
    }

    // Links a (outer ring) to b (hole) through two new corners copying them:
    // a -> b -> ...hole... -> b' -> a' -> (a's old next).
    void Split(std::uint32_t a, std::uint32_t b)
    {
        const auto a2 = static_cast<std::uint32_t>(m_nodes.size());
        const auto b2 = a2 + 1;
        Node copyA = m_nodes[a];
        Node copyB = m_nodes[b];
        const std::uint32_t an = m_nodes[a].next;
        const std::uint32_t bp = m_nodes[b].prev;
        m_nodes.push_back(copyA);
        m_nodes.push_back(copyB);
        if (copyA.spot >= 0) {
            m_spots[static_cast<std::size_t>(copyA.spot)].push_back(a2);
        }
        if (copyB.spot >= 0) {
            m_spots[static_cast<std::size_t>(copyB.spot)].push_back(b2);
        }
        m_nodes[a].next = b;
        m_nodes[b].prev = a;
        m_nodes[a2].next = an;
        m_nodes[an].prev = a2;
        m_nodes[b2].next = a2;
        m_nodes[a2].prev = b2;
        m_nodes[bp].next = b2;
        m_nodes[b2].prev = bp;
    }

    // The joined corner at the hole corner's position whose opening holds
    // the hole's corner; where several copies stand at one spot only one does.
    // Thousands of holes at one point would make this search quadratic, so
    // past a budget the first joined copy is taken.
    std::uint32_t RingCopyFor(const std::vector<std::uint32_t>& spot, std::uint32_t h,
                              const std::vector<bool>& joined)
    {
        const Node& hole = m_nodes[h];
        const Node& hp = m_nodes[hole.prev];
        const Node& hn = m_nodes[hole.next];
        m_spotWork += spot.size();
        const bool affordable = m_spotWork <= kSpotBudget;
        std::uint32_t fallback = kNoNode;
        for (const std::uint32_t r : spot) {
            if (!joined[m_nodes[r].loop]) {
                continue;
            }
            if (!affordable) {
                return r;
            }
            if (LocallyInside(r, hp.x, hp.y) && LocallyInside(r, hn.x, hn.y)) {
                return r;
            }
            if (fallback == kNoNode) {
                fallback = r;
            }
        }
        return fallback;
    }

    // r (joined) and h (hole) stand at one spot: swapping their successors
    // makes one ring that runs ... r -> the hole from h on -> h -> r's old next.
    void Merge(std::uint32_t r, std::uint32_t h)
    {
        const std::uint32_t rn = m_nodes[r].next;
        const std::uint32_t hn = m_nodes[h].next;
        m_nodes[r].next = hn;
        m_nodes[hn].prev = r;
        m_nodes[h].next = rn;
        m_nodes[rn].prev = h;
    }

    // Whether corner k, standing at the triangle's corner v (whose other
    // corners are `to` and `from`, counter-clockwise), opens into the
    // triangle: then the ear would cover a part of the face that comes back
    // through that point, or an opening that leaves there.
    bool OpensInto(std::uint32_t k, const Node& v, const Node& to, const Node& from) const
    {
        const Node& kp = m_nodes[m_nodes[k].prev];
        const Node& kn = m_nodes[m_nodes[k].next];
        auto strictlyBetween = [&](const Node& e) {
            return Orient(v.x, v.y, to.x, to.y, e.x, e.y) > 0.0 && Orient(v.x, v.y, from.x, from.y, e.x, e.y) < 0.0;
        };
        if (strictlyBetween(kp) || strictlyBetween(kn)) {
            return true;
        }
        // Neither edge enters: the corner holds the whole triangle or none of it.
        const double cx = (v.x + to.x + from.x) / 3.0;
        const double cy = (v.y + to.y + from.y) / 3.0;
        const bool leftOfIn = Orient(kp.x, kp.y, v.x, v.y, cx, cy) > 0.0;
        const bool leftOfOut = Orient(v.x, v.y, kn.x, kn.y, cx, cy) > 0.0;
        if (Orient(kp.x, kp.y, v.x, v.y, kn.x, kn.y) >= 0.0) {
            return leftOfIn && leftOfOut;
        }
        return leftOfIn || leftOfOut;
    }

    void BuildGrid(std::uint32_t start)
    {
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        std::size_t reflex = 0;
        std::uint32_t p = start;
        do {
            const Node& n = m_nodes[p];
            minX = std::min(minX, n.x);
            minY = std::min(minY, n.y);
            maxX = std::max(maxX, n.x);
            maxY = std::max(maxY, n.y);
            if (Turn(p) <= 0.0) {
                ++reflex;
            }
            p = n.next;
        } while (p != start);
        m_minX = minX;
        m_minY = minY;
        m_cells = std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(reflex))));
        m_cells = std::min<std::size_t>(m_cells, 1024);
        const double spanX = maxX - minX;
        const double spanY = maxY - minY;
        m_scaleX = spanX > 0.0 ? static_cast<double>(m_cells) / spanX : 0.0;
        m_scaleY = spanY > 0.0 ? static_cast<double>(m_cells) / spanY : 0.0;
        m_grid.assign(m_cells * m_cells, {});
        p = start;
        do {
            // Corners sharing a spot are checked by their opening, whatever their turn.
            const double turn = Turn(p);
            if (turn <= 0.0 || m_nodes[p].spot >= 0) {
                AddToGrid(p);
            }
            if (Straight(p, turn)) {
                m_pending.push_back(p);
            }
            p = m_nodes[p].next;
        } while (p != start);
    }

    std::size_t CellX(double x) const { return Cell((x - m_minX) * m_scaleX); }
    std::size_t CellY(double y) const { return Cell((y - m_minY) * m_scaleY); }
    std::size_t Cell(double v) const
    {
        if (!(v > 0.0)) {
            return 0;
        }
        return std::min(m_cells - 1, static_cast<std::size_t>(v));
    }

    void AddToGrid(std::uint32_t i)
    {
        Node& n = m_nodes[i];
        if (n.inGrid) {
            return;
        }
        n.inGrid = true;
        m_grid[CellY(n.y) * m_cells + CellX(n.x)].push_back(i);
    }

    bool IsEar(std::uint32_t i)
    {
        const Node& b = m_nodes[i];
        const Node& a = m_nodes[b.prev];
        const Node& c = m_nodes[b.next];
        if (Orient(a.x, a.y, b.x, b.y, c.x, c.y) <= 0.0 || !FanFaces(i)) {
            return false;
        }
        const std::size_t x0 = CellX(std::min({a.x, b.x, c.x}));
        const std::size_t x1 = CellX(std::max({a.x, b.x, c.x}));
        const std::size_t y0 = CellY(std::min({a.y, b.y, c.y}));
        const std::size_t y1 = CellY(std::max({a.y, b.y, c.y}));
        for (std::size_t cy = y0; cy <= y1; ++cy) {
            for (std::size_t cx = x0; cx <= x1; ++cx) {
                const auto& cell = m_grid[cy * m_cells + cx];
                if (!Spend(cell.size() + 1)) {
                    return false;
                }
                for (const std::uint32_t k : cell) {
                    const Node& p = m_nodes[k];
                    if (k == i || k == b.prev || k == b.next) {
                        continue;
                    }
                    if (p.removed) {
                        // A corner set aside on another edge still bounds the face.
                        if (p.aside && !SameSpot(p, a) && !SameSpot(p, b) && !SameSpot(p, c) &&
                            InTriangle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y)) {
                            const std::uint32_t owner = Owner(k);
                            if (owner != b.prev && owner != i) {
                                return false;
                            }
                        }
                        continue;
                    }
                    if (SameSpot(p, a) || SameSpot(p, b) || SameSpot(p, c)) {
                        const bool opens = SameSpot(p, a)   ? OpensInto(k, a, b, c)
                                           : SameSpot(p, b) ? OpensInto(k, b, c, a)
                                                            : OpensInto(k, c, a, b);
                        if (opens) {
                            return false;
                        }
                        continue;
                    }
                    if (InTriangle(a.x, a.y, b.x, b.y, c.x, c.y, p.x, p.y) && Turn(k) <= 0.0) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // An ear of a careful cut: 1 for a corner that cuts off part of the face,
    // -1 for a corner of a part the loop winds around the other way (a loop
    // crossing itself makes such parts; their triangles are turned to face
    // the front), 0 for no ear. The triangle must hold no other corner, no
    // edge may cross its new edge, and the loop must wind around its middle
    // the way the corner turns.
    int CarefulEar(std::uint32_t i, std::size_t count)
    {
        const double turn = Turn(i);
        if (turn == 0.0 || (turn > 0.0 && !IsEar(i)) || !Spend(count)) {
            return 0;
        }
        const Node& b = m_nodes[i];
        const Node& a = m_nodes[turn > 0.0 ? b.prev : b.next];
        const Node& c = m_nodes[turn > 0.0 ? b.next : b.prev];
        const double mx = (a.x + b.x + c.x) / 3.0;
        const double my = (a.y + b.y + c.y) / 3.0;
        int winding = 0;
        const std::uint32_t start = b.next;
        std::uint32_t p = start;
        do {
            const Node& n = m_nodes[p];
            const Node& e = m_nodes[n.next];
            if (n.y <= my) {
                if (e.y > my && Orient(n.x, n.y, e.x, e.y, mx, my) > 0.0) {
                    ++winding;
                }
            } else if (e.y <= my && Orient(n.x, n.y, e.x, e.y, mx, my) < 0.0) {
                --winding;
            }
            if (p != start && p != b.prev) {
                if (Crosses(a, c, n, e)) {
                    return 0;
                }
                if (!SameSpot(n, a) && !SameSpot(n, b) && !SameSpot(n, c) &&
                    InTriangle(a.x, a.y, b.x, b.y, c.x, c.y, n.x, n.y)) {
                    return 0;
                }
            }
            p = n.next;
        } while (p != start);
        if (turn > 0.0) {
            return winding > 0 ? 1 : 0;
        }
        return winding < 0 ? -1 : 0;
    }

    // Whether segments pq and rs cross at a point inside both.
    static bool Crosses(const Node& p, const Node& q, const Node& r, const Node& s)
    {
        const double d1 = Orient(p.x, p.y, q.x, q.y, r.x, r.y);
        const double d2 = Orient(p.x, p.y, q.x, q.y, s.x, s.y);
        const double d3 = Orient(r.x, r.y, s.x, s.y, p.x, p.y);
        const double d4 = Orient(r.x, r.y, s.x, s.y, q.x, q.y);
        return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) && ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
    }

    // The corner whose cut changes the least area: where no corner is a
    // true ear, cutting it spoils the cover least.
    std::uint32_t Flattest(std::uint32_t start)
    {
        std::uint32_t best = start;
        double bestTurn = std::numeric_limits<double>::infinity();
        std::uint32_t p = start;
        do {
            Spend(1);
            const double turn = std::fabs(Turn(p));
            if (turn < bestTurn) {
                bestTurn = turn;
                best = p;
            }
            p = m_nodes[p].next;
        } while (p != start);
        return best;
    }

    std::uint32_t MostConvex(std::uint32_t start)
    {
        std::uint32_t best = start;
        double bestTurn = -std::numeric_limits<double>::infinity();
        std::uint32_t p = start;
        do {
            Spend(1);
            const double turn = Turn(p);
            if (turn > bestTurn) {
                bestTurn = turn;
                best = p;
            }
            p = m_nodes[p].next;
        } while (p != start);
        return best;
    }

    void Clip(std::uint32_t i, std::vector<std::uint32_t>& out, bool turned = false)
    {
        const double turn = Turn(i);
        if (!turned && turn < 0.0) {
            m_flipped = true;
        }
        Node& b = m_nodes[i];
        Emit(b.prev, i, b.next, OnEdge(b.prev), OnEdge(i), kNone, turned, out);
        if (!m_onEdge.empty()) {
            for (const std::uint32_t list : {OnEdge(b.prev), OnEdge(i)}) {
                for (std::uint32_t h = list; h != kNone; h = m_onEdge[h].next) {
                    m_nodes[h].aside = false;
                }
            }
            m_onEdge[b.prev].first = kNone;
            m_onEdge[b.prev].last = kNone;
        }
        b.removed = true;
        m_nodes[b.prev].next = b.next;
        m_nodes[b.next].prev = b.prev;
        // A forced cut can make a neighbour reflex; keep the grid complete.
        for (const std::uint32_t k : {b.prev, b.next}) {
            if (Turn(k) <= 0.0) {
                AddToGrid(k);
            }
        }
    }

    // Writes triangle (a, b, c), counter-clockwise, whose edges a-b, b-c and
    // c-a carry the corners set aside on them (lists ab, bc, ca): the
    // corners on a-b are fanned from c, the first and last of those
    // triangles then take the corners of the other two edges.
    void Emit(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t ab, std::uint32_t bc,
              std::uint32_t ca, bool turned, std::vector<std::uint32_t>& out) const
    {
        if (ab == kNone && bc == kNone && ca == kNone) {
            out.push_back(m_nodes[turned ? c : a].index);
            out.push_back(m_nodes[b].index);
            out.push_back(m_nodes[turned ? a : c].index);
            return;
        }
        Fan(a, b, c, ab, bc, ca, [&](std::uint32_t p, std::uint32_t q, std::uint32_t r) {
            out.push_back(m_nodes[turned ? r : p].index);
            out.push_back(m_nodes[q].index);
            out.push_back(m_nodes[turned ? p : r].index);
            return true;
        });
    }

    // Calls f(p, q, r) for each triangle Emit writes, while f returns true.
    template <typename F>
    bool Fan(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t ab, std::uint32_t bc,
             std::uint32_t ca, F&& f) const
    {
        if (ab == kNone) {
            if (bc != kNone) {
                return Fan(b, c, a, bc, ca, kNone, f);
            }
            if (ca != kNone) {
                return Fan(c, a, b, ca, kNone, kNone, f);
            }
            return f(a, b, c);
        }
        if (!Fan(a, ab, c, kNone, kNone, ca, f)) {
            return false;
        }
        std::uint32_t last = ab;
        for (std::uint32_t h = m_onEdge[ab].next; h != kNone; h = m_onEdge[h].next) {
            if (!f(last, h, c)) {
                return false;
            }
            last = h;
        }
        return Fan(last, b, c, kNone, bc, kNone, f);
    }

    // The ring corner whose edge now carries corner k, set aside.
    std::uint32_t Owner(std::uint32_t k)
    {
        std::uint32_t o = m_onEdge[k].owner;
        while (m_nodes[o].aside) {
            o = m_onEdge[o].owner;
        }
        m_onEdge[k].owner = o;
        return o;
    }

    // Whether the ear at i, cut with the corners set aside on its two
    // edges, gives triangles that all face the front: a corner set aside
    // that bulges inwards must lie inside the ear.
    bool FanFaces(std::uint32_t i)
    {
        const Node& b = m_nodes[i];
        const std::uint32_t ab = OnEdge(b.prev);
        const std::uint32_t bc = OnEdge(i);
        if (ab == kNone && bc == kNone) {
            return true;
        }
        return Fan(b.prev, i, b.next, ab, bc, kNone, [this](std::uint32_t p, std::uint32_t q, std::uint32_t r) {
            const Node& np = m_nodes[p];
            const Node& nq = m_nodes[q];
            const Node& nr = m_nodes[r];
            return Spend(1) && Orient(np.x, np.y, nq.x, nq.y, nr.x, nr.y) > 0.0;
        });
    }

    // Whether corner b stands on the line between its neighbours, between
    // them, with nothing else of the ring in the sliver it spans.
    bool OnLine(std::uint32_t i, std::size_t count)
    {
        if (!Straight(i, Turn(i))) {
            return false;
        }
        const Node& b = m_nodes[i];
        const Node& a = m_nodes[b.prev];
        const Node& c = m_nodes[b.next];
        const double turn = Turn(i);
        // Bulging inwards, the sliver leaves the ring like an ear; outwards
        // it is taken in, so no other corner may stand in it nor at its
        // corners (where a bridge or a touching loop may open into it).
        if (turn > 0.0) {
            return m_careful ? CarefulEar(i, count) == 1 : IsEar(i);
        }
        if (turn == 0.0) {
            return true;
        }
        if (m_careful || !Spend(count)) {
            return false;
        }
        for (std::uint32_t p = c.next; p != b.prev; p = m_nodes[p].next) {
            const Node& n = m_nodes[p];
            if (InTriangle(a.x, a.y, c.x, c.y, b.x, b.y, n.x, n.y)) {
                return false;
            }
        }
        return true;
    }

    // Whether corner i lies on the line between its neighbours, between them.
    // `turn` is Turn(i).
    bool Straight(std::uint32_t i, double turn) const
    {
        const Node& b = m_nodes[i];
        const Node& a = m_nodes[b.prev];
        const Node& c = m_nodes[b.next];
        const double dx = c.x - a.x;
        const double dy = c.y - a.y;
        const double ac2 = dx * dx + dy * dy;
        // Most corners fail this first: b's edges are no longer than ac.
        if (turn * turn > kFlat * kFlat * ac2 * ac2 || b.spot >= 0) {
            return false;
        }
        if (!((b.x - a.x) * dx + (b.y - a.y) * dy > 0.0) || !((c.x - b.x) * dx + (c.y - b.y) * dy > 0.0)) {
            return false;
        }
        // turn = |ac| * (b's distance to the line): small against both
        // of b's edges, not just against a short one.
        const double ab2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double bc2 = (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y);
        return turn * turn <= kFlat * kFlat * ac2 * std::min(ab2, bc2);
    }


    // Takes the pending corners that stand on the line between their
    // neighbours off the ring onto that edge, so that no flat triangle gets
    // cut with them as its tip; each becomes the tip of a triangle across the
    // face when the edge is cut. Moves `live` off the corners set aside.
    void SetAsideFlat(std::size_t& count, std::uint32_t& live)
    {
        bool any = false;
        while (!m_pending.empty()) {
            const std::uint32_t i = m_pending.back();
            m_pending.pop_back();
            if (count <= 3 || m_nodes[i].removed || !OnLine(i, count)) {
                continue;
            }
            if (m_onEdge.empty()) {
                m_onEdge.resize(m_nodes.size());
            }
            Node& b = m_nodes[i];
            Node& a = m_nodes[b.prev];
            // a's edge now carries its own corners, b, then b's.
            OnEdgeList& ae = m_onEdge[b.prev];
            OnEdgeList& be = m_onEdge[i];
            if (ae.first == kNone) {
                ae.first = i;
            } else {
                m_onEdge[ae.last].next = i;
            }
            be.next = be.first;
            ae.last = be.first == kNone ? i : be.last;
            be.owner = b.prev;
            b.removed = true;
            b.aside = true;
            AddToGrid(i);
            a.next = b.next;
            m_nodes[b.next].prev = b.prev;
            --count;
            any = true;
            for (const std::uint32_t k : {b.prev, b.next}) {
                if (Turn(k) <= 0.0) {
                    AddToGrid(k);
                }
                m_pending.push_back(k);
            }
        }
        // Corners taken off point back to the one before them at the time.
        while (any && m_nodes[live].removed) {
            live = m_nodes[live].prev;
        }
    }

    std::uint32_t OnEdge(std::uint32_t i) const { return m_onEdge.empty() ? kNone : m_onEdge[i].first; }

    std::span<const Point2> m_points;
    std::vector<OnEdgeList> m_onEdge;  // by node, once a corner is set aside
    std::vector<std::uint32_t> m_pending;  // corners whose neighbours changed
    std::vector<Node> m_nodes;
    std::vector<std::vector<std::uint32_t>> m_grid;
    std::size_t m_cells = 1;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    bool m_outerReversed = false;
    bool m_careful = false;
    bool m_flipped = false;
    std::vector<std::uint32_t> m_heads;  // a corner of each ring, once the face fell into several
    std::uint32_t m_outer = 0;
    std::uint64_t m_budget = 0;
    static constexpr std::uint64_t kBridgeBudget = 400'000'000;
    static constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t m_bridgeWork = 0;
    static constexpr std::uint64_t kSpotBudget = 20'000'000;
    std::uint64_t m_spotWork = 0;
    std::uint32_t m_lastJoined = kNoNode;
    std::uint32_t m_loops = 0;
    std::size_t m_ringSize = 0;
    std::vector<std::vector<std::uint32_t>> m_spots;
    std::vector<std::vector<std::int32_t>> m_loopSpots;  // the spots each loop stands at
    std::vector<bool> m_spotJoined;
};

} // namespace

namespace {

// One cut of the polygon; returns whether a triangle came out turned.
bool Cut(std::span<const Point2> points, std::span<const std::size_t> loopSizes, bool careful,
         std::vector<std::uint32_t>& indices)
{
    Cutter cutter(points);
    if (careful) {
        cutter.SetCareful();
    }
    const std::uint32_t outer = cutter.LinkLoop(0, loopSizes[0], true);
    const std::size_t loops = loopSizes.size();
    std::vector<std::uint32_t> holes;
    holes.reserve(loops - 1);
    std::size_t first = loopSizes[0];
    for (std::size_t h = 1; h < loops; ++h) {
        holes.push_back(cutter.Leftmost(cutter.LinkLoop(first, loopSizes[h], false)));
        first += loopSizes[h];
    }
    // Holes that touch the outline or each other at a shared point are joined
    // there. The rest go in groups of holes touching each other, each group
    // bridged at its leftmost point and the others joined where they touch.
    std::vector<bool> joined;
    const bool touching = loops > 1 && cutter.FindSharedSpots();
    if (touching) {
        joined.assign(loops, false);
        joined[0] = true;
        cutter.JoinTouching(joined, {0});
        std::vector<std::uint32_t> group(loops);
        for (std::uint32_t l = 0; l < loops; ++l) {
            group[l] = l;
        }
        auto find = [&group](std::uint32_t l) {
            while (group[l] != l) {
                group[l] = group[group[l]];
                l = group[l];
            }
            return l;
        };
        cutter.ForEachTouch([&](std::uint32_t a, std::uint32_t b) { group[find(a)] = find(b); });
        // Keep each group's leftmost corner only.
        std::vector<std::uint32_t> best(loops, std::numeric_limits<std::uint32_t>::max());
        for (const std::uint32_t hole : holes) {
            const std::uint32_t g = find(cutter.LoopOf(hole));
            if (best[g] == std::numeric_limits<std::uint32_t>::max() || cutter.LeftOf(hole, best[g])) {
                best[g] = hole;
            }
        }
        holes.clear();
        for (std::uint32_t g = 0; g < loops; ++g) {
            if (best[g] != std::numeric_limits<std::uint32_t>::max() && !joined[cutter.LoopOf(best[g])]) {
                holes.push_back(best[g]);
            }
        }
    }
    // Holes are joined from left to right, so that a hole's bridge can only
    // meet holes already joined.
    std::sort(holes.begin(), holes.end(), [&cutter](std::uint32_t a, std::uint32_t b) {
        return cutter.LeftOf(a, b);
    });
    for (const std::uint32_t hole : holes) {
        cutter.JoinHole(hole, outer);
        if (touching) {
            joined[cutter.LoopOf(hole)] = true;
            cutter.JoinTouching(joined, {cutter.LoopOf(hole)});
        }
    }
    const std::size_t ring = cutter.RingSize();
    const std::size_t before = indices.size();
    indices.reserve(before + 3 * (ring - 2));
    if (cutter.Separated()) {
        cutter.ForEachRing([&](std::uint32_t start, std::size_t size) {
            if (size >= 3) {
                cutter.Cut(start, size, indices);
            }
        });
    } else {
        cutter.Cut(outer, ring, indices);
    }
    // The cut works on a counter-clockwise outline; give the triangles the
    // outline's own turn.
    if (cutter.OuterWasReversed()) {
        for (std::size_t t = before; t + 2 < indices.size(); t += 3) {
            std::swap(indices[t + 1], indices[t + 2]);
        }
    }
    return cutter.Flipped();
}

double ThinnessOf(std::span<const Point2> points, const std::uint32_t* t, int& tip, double limit)
{
    return Thinness(points[t[0]], points[t[1]], points[t[2]], tip, limit);
}

// A corner on the line of a diagonal leaves a flat triangle whatever the
// cut chose nearby, and a corner just off it a thin one; where the face's
// points lie a little off its plane, such a triangle stands across the face
// in space. Each triangle thinner than kThin and its neighbour across the
// long edge are cut the other way where that gives two triangles facing the
// front, neither flat nor as thin as the one replaced.
void TurnThinTriangles(std::span<const Point2> points, std::vector<std::uint32_t>& indices, std::size_t first)
{
    if (indices.size() - first < 6) {
        return;  // a single triangle has no neighbour to be cut with
    }
    std::vector<std::size_t> thin;
    double total = 0.0;
    for (std::size_t t = first; t + 2 < indices.size(); t += 3) {
        const Point2& a = points[indices[t]];
        const Point2& b = points[indices[t + 1]];
        const Point2& c = points[indices[t + 2]];
        total += Orient(a.x, a.y, b.x, b.y, c.x, c.y);
        int tip = -1;
        if (ThinnessOf(points, &indices[t], tip, kThin) <= kThin) {
            thin.push_back(t);
        }
    }
    if (thin.empty()) {
        return;
    }
    const double front = total < 0.0 ? -1.0 : 1.0;
    DirectedEdgeMap edges(indices.size() - first);  // directed edge -> its triangle
    auto link = [&](std::size_t t, bool add) {
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t e = DirectedEdgeMap::Key(indices[t + k], indices[t + (k + 1) % 3]);
            if (add) {
                edges.Insert(e, t);
            } else {
                edges.EraseIfHeldBy(e, t);
            }
        }
    };
    for (std::size_t t = first; t + 2 < indices.size(); t += 3) {
        link(t, true);
    }
    auto better = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, double than) {
        const std::uint32_t tri[3] = {a, b, c};
        int tip = -1;
        const double limit = std::max(than, kFlat);
        return front * Orient(points[a].x, points[a].y, points[b].x, points[b].y, points[c].x, points[c].y) > 0.0 &&
               ThinnessOf(points, tri, tip, limit) > limit;
    };
    // A run of thin triangles along one line turns from its end, one a round.
    for (std::size_t round = 0; round < std::min<std::size_t>(thin.size(), 64); ++round) {
        bool changed = false;
        for (const std::size_t t : thin) {
            int k = -1;
            const double thinness = ThinnessOf(points, &indices[t], k, kThin);
            if (thinness > kThin) {
                continue;
            }
            const std::uint32_t q = indices[t + k];
            const std::uint32_t r = indices[t + (k + 1) % 3];
            const std::uint32_t p = indices[t + (k + 2) % 3];
            const std::size_t n = edges.Find(DirectedEdgeMap::Key(p, r));
            if (n == DirectedEdgeMap::kNotFound || n == t) {
                continue;
            }
            std::uint32_t x = 0;
            for (int j = 0; j < 3; ++j) {
                if (indices[n + j] == p && indices[n + (j + 1) % 3] == r) {
                    x = indices[n + (j + 2) % 3];
                }
            }
            if (!better(q, r, x, thinness) || !better(q, x, p, thinness)) {
                continue;
            }
            link(t, false);
            link(n, false);
            indices[t] = q;
            indices[t + 1] = r;
            indices[t + 2] = x;
            indices[n] = q;
            indices[n + 1] = x;
            indices[n + 2] = p;
            link(t, true);
            link(n, true);
            changed = true;
        }
        if (!changed) {
            break;
        }
    }
}

} // namespace

bool TriangulatePolygon(std::span<const Point2> points, std::span<const std::size_t> loopSizes,
                        std::vector<std::uint32_t>& indices)
{
    std::size_t total = 0;
    for (const std::size_t size : loopSizes) {
        if (size < 3) {
            return false;
        }
        total += size;
    }
    if (loopSizes.empty() || total != points.size() ||
        total > std::numeric_limits<std::uint32_t>::max() / 4) {
        return false;
    }
    const std::size_t before = indices.size();
    if (Cut(points, loopSizes, false, indices)) {
        // Some loop touches or crosses itself: cut again with care.
        indices.resize(before);
        Cut(points, loopSizes, true, indices);
    }
    TurnThinTriangles(points, indices, before);
    return true;
}

} // namespace sk

namespace sk {

bool TriangulateFace(const Face& face, Point3 normal, std::vector<std::uint32_t>& indices)
{
    // A right-handed frame (u, v, normal) of the plane keeps the outer loop
    // counter-clockwise in 2D.
    const Point3 axis = std::fabs(normal.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
    Point3 u = Cross(axis, normal);
    const double length = Length(u);
    if (!(length > 0.0)) {
        return false;
    }
    u = u * (1.0 / length);
    const Point3 v = Cross(normal, u);
    if (face.outer.empty()) {
        return false;
    }
    const Point3 origin = face.outer.front();
    std::vector<Point2> points;
    std::vector<std::size_t> sizes;
    points.reserve(face.outer.size());
    sizes.reserve(face.inner.size() + 1);
    auto add = [&](const std::vector<Point3>& loop) {
        for (const Point3& p : loop) {
            const Point3 d = p - origin;
            points.push_back({Dot(d, u), Dot(d, v)});
        }
        sizes.push_back(loop.size());
    };
    add(face.outer);
    for (const auto& hole : face.inner) {
        add(hole);
    }
    return TriangulatePolygon(points, sizes, indices);
}

} // namespace sk
