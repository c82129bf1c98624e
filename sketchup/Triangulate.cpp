#include "sketchup/Triangulate.h"

#include "sketchup/Vector3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sk {
namespace {

// One corner of the polygon being cut, in a circular doubly linked list.
struct Node {
    double x = 0.0;
    double y = 0.0;
    std::uint32_t index = 0;  // into the caller's points
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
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
    explicit Cutter(std::span<const Point2> points) : m_points(points) { m_nodes.reserve(points.size() * 2); }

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
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t k = reverse ? size - 1 - i : i;
            Node node;
            node.x = m_points[first + k].x;
            node.y = m_points[first + k].y;
            node.index = static_cast<std::uint32_t>(first + k);
            node.prev = base + static_cast<std::uint32_t>((i + size - 1) % size);
            node.next = base + static_cast<std::uint32_t>((i + 1) % size);
            m_nodes.push_back(node);
        }
        return base;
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
    }

    bool LeftOf(std::uint32_t a, std::uint32_t b) const
    {
        const Node& na = m_nodes[a];
        const Node& nb = m_nodes[b];
        return na.x < nb.x || (na.x == nb.x && na.y < nb.y);
    }

    bool OuterWasReversed() const { return m_outerReversed; }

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
            if (IsEar(ear)) {
                Clip(ear, out);
                --count;
                ear = next;
                stop = next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                // A whole round without an ear: only a polygon that is not
                // simple (or rounding) gets here. Cut the most convex corner,
                // so that the count stays right and the loop ends.
                const std::uint32_t forced = MostConvex(ear);
                const std::uint32_t after = m_nodes[forced].next;
                Clip(forced, out);
                --count;
                ear = after;
                stop = after;
            }
        }
        const Node& n = m_nodes[ear];
        out.push_back(m_nodes[n.prev].index);
        out.push_back(n.index);
        out.push_back(m_nodes[n.next].index);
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
        std::uint32_t p = outer;
        do {
            const Node& a = m_nodes[p];
            const Node& b = m_nodes[a.next];
            // Edges running downwards face the hole from its left.
            if (hy <= a.y && hy >= b.y && a.y != b.y) {
                const double x = a.x + (hy - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = a.x > b.x ? p : a.next;
                    if (x == hx) {
                        return PickCopy(m, hx, hy);
                    }
                }
            }
            p = a.next;
        } while (p != outer);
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
        p = outer;
        do {
            const Node& n = m_nodes[p];
            if (n.x >= mx && n.x <= hx && n.x != hx && p != m) {
                const bool inside = hy < my ? InTriangle(hx, hy, mx, my, qx, hy, n.x, n.y)
                                            : InTriangle(qx, hy, mx, my, hx, hy, n.x, n.y);
                if (inside) {
                    const double tan = std::fabs(hy - n.y) / (hx - n.x);
                    const Node& bn = m_nodes[best];
                    if (LocallyInside(p, hx, hy) &&
                        (tan < bestTan || (tan == bestTan && n.x > bn.x))) {
                        best = p;
                        bestTan = tan;
                    }
                }
            }
            p = n.next;
        } while (p != outer);
        return PickCopy(best, hx, hy);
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
        m_nodes[a].next = b;
        m_nodes[b].prev = a;
        m_nodes[a2].next = an;
        m_nodes[an].prev = a2;
        m_nodes[b2].next = a2;
        m_nodes[a2].prev = b2;
        m_nodes[bp].next = b2;
        m_nodes[b2].prev = bp;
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
            if (Turn(p) <= 0.0) {
                AddToGrid(p);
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
        if (Orient(a.x, a.y, b.x, b.y, c.x, c.y) <= 0.0) {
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
                    if (p.removed || k == i || k == b.prev || k == b.next || SameSpot(p, a) ||
                        SameSpot(p, b) || SameSpot(p, c)) {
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

    void Clip(std::uint32_t i, std::vector<std::uint32_t>& out)
    {
        Node& b = m_nodes[i];
        out.push_back(m_nodes[b.prev].index);
        out.push_back(b.index);
        out.push_back(m_nodes[b.next].index);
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

    std::span<const Point2> m_points;
    std::vector<Node> m_nodes;
    std::vector<std::vector<std::uint32_t>> m_grid;
    std::size_t m_cells = 1;
    double m_minX = 0.0;
    double m_minY = 0.0;
    double m_scaleX = 0.0;
    double m_scaleY = 0.0;
    bool m_outerReversed = false;
    std::uint64_t m_budget = 0;
    static constexpr std::uint64_t kBridgeBudget = 400'000'000;
    static constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t m_bridgeWork = 0;
    std::uint32_t m_lastJoined = kNoNode;
};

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
    Cutter cutter(points);
    const std::uint32_t outer = cutter.LinkLoop(0, loopSizes[0], true);
    std::vector<std::uint32_t> holes;
    holes.reserve(loopSizes.size() - 1);
    std::size_t first = loopSizes[0];
    for (std::size_t h = 1; h < loopSizes.size(); ++h) {
        holes.push_back(cutter.Leftmost(cutter.LinkLoop(first, loopSizes[h], false)));
        first += loopSizes[h];
    }
    // Holes are joined from left to right, so that a hole's bridge can only
    // meet holes already joined.
    std::sort(holes.begin(), holes.end(), [&cutter](std::uint32_t a, std::uint32_t b) {
        return cutter.LeftOf(a, b);
    });
    for (const std::uint32_t hole : holes) {
        cutter.JoinHole(hole, outer);
    }
    const std::size_t before = indices.size();
    indices.reserve(before + 3 * (total + 2 * (loopSizes.size() - 1) - 2));
    cutter.Cut(outer, total + 2 * (loopSizes.size() - 1), indices);
    // The cut works on a counter-clockwise outline; give the triangles the
    // outline's own turn.
    if (cutter.OuterWasReversed()) {
        for (std::size_t t = before; t + 2 < indices.size(); t += 3) {
            std::swap(indices[t + 1], indices[t + 2]);
        }
    }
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
