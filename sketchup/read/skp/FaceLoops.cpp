#include "sketchup/read/skp/FaceLoops.h"

#include "sketchup/model/Vector3.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <unordered_map>

namespace sk::skp {
namespace {

// Loops are split where they pass a point twice, by position rather than by
// vertex: two vertices at one point are one corner where the loop touches
// itself.
bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct PointHash {
    std::size_t operator()(const Point3& p) const
    {
        // + 0.0 makes -0 and 0 hash alike, as they compare alike.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v + 0.0); };
        std::uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ bits(p.y)) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 32) ^ bits(p.z)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

struct PointEqual {
    bool operator()(const Point3& a, const Point3& b) const { return SamePoint(a, b); }
};

// Whether a loop passes no point twice. Nearly every loop is short and
// simple, so it is compared pair by pair, without a map.
bool IsSimple(const std::vector<Point3>& loop)
{
    constexpr std::size_t kShort = 32;
    if (loop.size() > kShort) {
        return false;  // left to SimpleCycles
    }
    for (std::size_t i = 0; i < loop.size(); ++i) {
        for (std::size_t j = i + 1; j < loop.size(); ++j) {
            if (SamePoint(loop[i], loop[j])) {
                return false;
            }
        }
    }
    return true;
}

// Cuts a closed walk into simple cycles at every point met again.
std::vector<std::vector<Point3>> SimpleCycles(const std::vector<Point3>& loop)
{
    std::vector<std::vector<Point3>> cycles;
    std::vector<Point3> path;
    std::unordered_map<Point3, std::size_t, PointHash, PointEqual> onPath;
    for (const Point3& v : loop) {
        auto it = onPath.find(v);
        if (it == onPath.end()) {
            onPath.emplace(v, path.size());
            path.push_back(v);
            continue;
        }
        std::size_t start = it->second;
        cycles.emplace_back(path.begin() + static_cast<std::ptrdiff_t>(start), path.end());
        for (std::size_t i = start + 1; i < path.size(); ++i) {
            onPath.erase(path[i]);
        }
        path.resize(start + 1);
    }
    cycles.push_back(std::move(path));
    return cycles;
}

// Newell's vector of a loop: along its normal, twice the area enclosed long.
Point3 Newell(const std::vector<Point3>& points)
{
    Point3 n;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point3& a = points[i];
        const Point3& b = points[(i + 1) % points.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Keeps the stored plane on the face where its normal is not the outer loop's
// own: within 1e-9 the two planes part by less than a millionth of the plane
// tolerance across any face a model holds, so the loop's plane stands in.
void KeepPlane(const Plane& plane, const Point3& unit, const Point3& newell, Face& face)
{
    const double length = std::sqrt(newell.x * newell.x + newell.y * newell.y + newell.z * newell.z);
    const Point3 own{newell.x / length, newell.y / length, newell.z / length};
    constexpr double kSame = 1e-9;
    if (!std::isfinite(plane.offset)) {
        return;
    }
    if (std::fabs(own.x - unit.x) > kSame || std::fabs(own.y - unit.y) > kSame || std::fabs(own.z - unit.z) > kSame) {
        face.plane = plane;
    }
}

// Points of the face's plane in two dimensions, for telling which loop lies
// inside which.
class PlaneFrame {
public:
    explicit PlaneFrame(const Point3& unit)
    {
        const Point3 axis = std::fabs(unit.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
        u_ = Cross(axis, unit);
        const double length = Length(u_);
        u_ = length > 0 ? u_ * (1.0 / length) : Point3{};
        v_ = Cross(unit, u_);
    }

    // Whether `loop` lies inside `around`, judged at a point of `loop` that
    // `around` does not share (loops that touch share vertices): its first
    // such vertex, else the middle of its first edge.
    bool Contains(const std::vector<Point3>& around, const std::vector<Point3>& loop) const
    {
        auto shared = [&](const Point3& p) {
            return std::any_of(around.begin(), around.end(),
                               [&](const Point3& q) { return q.x == p.x && q.y == p.y && q.z == p.z; });
        };
        auto probe = std::find_if_not(loop.begin(), loop.end(), shared);
        const Point3 p = probe != loop.end() ? *probe : (loop[0] + loop[1]) * 0.5;
        // Crossings of a ray along +u.
        const double px = Dot(p, u_), py = Dot(p, v_);
        bool inside = false;
        for (std::size_t i = 0, j = around.size() - 1; i < around.size(); j = i++) {
            const double ax = Dot(around[i], u_), ay = Dot(around[i], v_);
            const double bx = Dot(around[j], u_), by = Dot(around[j], v_);
            if ((ay > py) != (by > py) && px < ax + (py - ay) * (bx - ax) / (by - ay)) {
                inside = !inside;
            }
        }
        return inside;
    }

private:
    Point3 u_;
    Point3 v_;
};

} // namespace

void LoopChain::StartLoop()
{
    CloseLoop();
    if (count_ == loops_.size()) {
        loops_.emplace_back();
    }
    loops_[count_++].clear();
}

void LoopChain::Add(std::int64_t from, std::int64_t to)
{
    if (count_ == 0 || (used_ && from != end_)) {
        broken_ = true;
    }
    if (broken_) {
        return;
    }
    if (!used_) {
        first_ = from;
        used_ = true;
    }
    end_ = to;
    loops_[count_ - 1].push_back(from);
}

void LoopChain::CloseLoop()
{
    if (count_ != 0) {
        broken_ = broken_ || !used_ || end_ != first_;
    }
    used_ = false;
}

std::span<const std::vector<std::int64_t>> LoopChain::Finish(SkipCounts& skipped)
{
    CloseLoop();
    const bool usable = !broken_ && count_ != 0;
    const std::size_t count = count_;
    count_ = 0;
    broken_ = false;
    if (!usable) {
        skipped.Add(SkipReason::FaceLoopBroken);
        return {};
    }
    return {loops_.data(), count};
}

namespace {

std::vector<Point3> LoopPoints(const std::vector<std::int64_t>& loop, const std::function<Point3(std::int64_t)>& position)
{
    std::vector<Point3> points;
    points.reserve(loop.size());
    for (std::int64_t v : loop) {
        points.push_back(position(v));
    }
    return points;
}

// Twice the area a loop with Newell's vector `newell` encloses, signed by its
// winding about `unit`.
double SignedArea(const Point3& newell, const Point3& unit)
{
    return newell.x * unit.x + newell.y * unit.y + newell.z * unit.z;
}

} // namespace

void AppendFaces(std::span<const std::vector<std::int64_t>> loops,
                 const std::function<Point3(std::int64_t)>& position, const Plane& plane, Face prototype,
                 std::vector<Face>& out)
{
    const Point3& normal = plane.normal;
    double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    Point3 unit = length > 0 ? Point3{normal.x / length, normal.y / length, normal.z / length} : Point3{};

    // Nearly every face is one simple loop winding with the normal: it
    // becomes the face as it is, without the work of parts and holes below.
    if (loops.size() == 1) {
        std::vector<Point3> points = LoopPoints(loops[0], position);
        if (points.size() >= 3 && IsSimple(points)) {
            const Point3 newell = Newell(points);
            if (SignedArea(newell, unit) > 0) {
                prototype.outer = std::move(points);
                KeepPlane(plane, unit, newell, prototype);
                out.push_back(std::move(prototype));
                return;
            }
        }
    }

    struct Part {
        std::vector<Point3> points;
        double area;
        Point3 newell;
    };
    std::vector<Part> outers;
    std::vector<Part> against;  // parts of the outer loop that wind against the normal
    std::vector<std::vector<Point3>> holes;
    auto addCycle = [&](std::vector<Point3> points, bool outerLoop) {
        if (points.size() < 3) {
            return;  // an edge walked in and out again
        }
        const Point3 newell = Newell(points);
        const double area = SignedArea(newell, unit);
        if (area == 0.0) {
            return;
        }
        if (!outerLoop) {
            holes.push_back(std::move(points));
        } else if (area > 0) {
            outers.push_back({std::move(points), area, newell});
        } else {
            against.push_back({std::move(points), -area, newell * -1.0});
        }
    };
    for (std::size_t l = 0; l < loops.size(); ++l) {
        std::vector<Point3> points = LoopPoints(loops[l], position);
        if (IsSimple(points)) {
            addCycle(std::move(points), l == 0);
            continue;
        }
        for (auto& cycle : SimpleCycles(points)) {
            addCycle(std::move(cycle), l == 0);
        }
    }
    // A part winding against the normal inside another part is a hole the
    // walk reached through a bridge. Outside every part it encloses nothing
    // of this face (the face lies to the left of its edges, outside the
    // part): it is left out rather than cut from the face as a hole.
    const PlaneFrame frame(unit);
    for (Part& part : against) {
        if (std::any_of(outers.begin(), outers.end(),
                        [&](const Part& o) { return frame.Contains(o.points, part.points); })) {
            holes.push_back(std::move(part.points));
        }
    }
    if (outers.empty()) {
        return;
    }
    // Commonly one part; parts touching at a vertex each become a face, and
    // each hole goes with the smallest part around it (the largest when none
    // is found around it).
    std::sort(outers.begin(), outers.end(), [](const Part& a, const Part& b) { return a.area > b.area; });
    std::vector<std::vector<std::vector<Point3>>> inner(outers.size());
    for (auto& hole : holes) {
        std::size_t owner = 0;
        for (std::size_t i = outers.size(); i-- > 1;) {
            if (frame.Contains(outers[i].points, hole)) {
                owner = i;
                break;
            }
        }
        inner[owner].push_back(std::move(hole));
    }
    for (std::size_t i = 0; i < outers.size(); ++i) {
        Face face = i + 1 < outers.size() ? prototype : std::move(prototype);
        face.outer = std::move(outers[i].points);
        KeepPlane(plane, unit, outers[i].newell, face);
        face.inner = std::move(inner[i]);
        out.push_back(std::move(face));
    }
}

} // namespace sk::skp
