#include "sketchup/model/FaceGeometry.h"

#include "sketchup/model/Vector3.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

// Lowest and highest height of a face's points along a normal, measured from
// the first point of the outer loop.
struct Heights {
    double low = 0.0;
    double high = 0.0;

    void Add(double h)
    {
        low = std::min(low, h);
        high = std::max(high, h);
    }
};

Heights LoopHeights(const std::vector<Point3>& loop, Point3 origin, Point3 normal)
{
    Heights heights;
    for (const Point3& p : loop) {
        heights.Add(Dot(p - origin, normal));
    }
    return heights;
}

// Whether every point of the face lies within `tolerance` of one plane
// across `normal`: the plane midway between the lowest and the highest point.
bool HeldByPlane(const Face& face, Point3 normal, double tolerance)
{
    const Point3 origin = face.outer.front();
    Heights all = LoopHeights(face.outer, origin, normal);
    for (const auto& hole : face.inner) {
        const Heights h = LoopHeights(hole, origin, normal);
        all.Add(h.low);
        all.Add(h.high);
    }
    return all.high - all.low <= 2.0 * tolerance;
}

// Eigenvector of the smallest eigenvalue of a symmetric 3 x 3 matrix, by
// Jacobi rotations.
Point3 SmallestEigenvector(double a[3][3])
{
    double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        const double scale = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        if (!(off > 1e-18 * scale)) {
            break;
        }
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    int smallest = 0;
    for (int k = 1; k < 3; ++k) {
        if (a[k][k] < a[smallest][smallest]) {
            smallest = k;
        }
    }
    return {v[0][smallest], v[1][smallest], v[2][smallest]};
}

// Unit normal of the least-squares plane through the points of the outer
// loop (and of the holes with `holes`), turned to the side of `front`.
Point3 FittedNormal(const Face& face, bool holes, Point3 front)
{
    const Point3 origin = face.outer.front();
    Point3 centre;
    std::size_t count = 0;
    auto forEach = [&face, holes](auto&& f) {
        for (const Point3& p : face.outer) {
            f(p);
        }
        for (std::size_t h = 0; holes && h < face.inner.size(); ++h) {
            for (const Point3& p : face.inner[h]) {
                f(p);
            }
        }
    };
    forEach([&](const Point3& p) {
        centre = centre + (p - origin);
        ++count;
    });
    centre = centre * (1.0 / static_cast<double>(count));
    double m[3][3] = {};
    forEach([&](const Point3& p) {
        const Point3 d = p - origin - centre;
        const double c[3] = {d.x, d.y, d.z};
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                m[r][k] += c[r] * c[k];
            }
        }
    });
    Point3 n = SmallestEigenvector(m);
    const double length = Length(n);
    if (!(length > 0.0)) {
        return front;
    }
    n = n * ((Dot(n, front) < 0.0 ? -1.0 : 1.0) / length);
    return n;
}

Point3 Unit(Point3 v)
{
    const double length = Length(v);
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {};
    }
    return v * (1.0 / length);
}

} // namespace

Point3 NewellVector(const std::vector<Point3>& loop)
{
    // Relative to the first point, so that far-away faces keep their digits.
    Point3 sum;
    if (loop.empty()) {
        return sum;
    }
    const Point3 origin = loop.front();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point3 a = loop[i] - origin;
        const Point3 b = loop[(i + 1) % loop.size()] - origin;
        sum = sum + Cross(a, b);
    }
    return sum;
}

Point3 FaceNormal(const Face& face)
{
    if (face.plane) {
        const Point3 stored = Unit(face.plane->normal);
        if (Length(stored) > 0.0) {
            return stored;
        }
    }
    return Unit(NewellVector(face.outer));
}

double FaceArea(const Face& face)
{
    const Point3 normal = FaceNormal(face);
    double area = 0.5 * Length(NewellVector(face.outer));
    for (const auto& hole : face.inner) {
        area -= 0.5 * std::fabs(Dot(NewellVector(hole), normal));
    }
    return area;
}

std::size_t FaceVertexCount(const Face& face)
{
    std::size_t count = face.outer.size();
    for (const auto& hole : face.inner) {
        count += hole.size();
    }
    return count;
}

double PlaneTolerance(double extent)
{
    return std::max(kPlaneTolerance, 1e-6 * extent);
}

FaceCheck CheckFaceShape(const Face& face)
{
    FaceCheck check;
    if (face.outer.empty()) {
        check.flaw = FaceFlaw::NoArea;
        return check;
    }
    Point3 low = face.outer.front();
    Point3 high = low;
    for (const Point3& p : face.outer) {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const double extent = std::max(Length(high - low), 1e-300);
    const double minimumArea = 1e-12 * extent * extent;
    const Point3 newell = NewellVector(face.outer);
    const Point3 loopNormal = Unit(newell);
    if (Length(loopNormal) == 0.0 || !(0.5 * Length(newell) > minimumArea)) {
        check.flaw = FaceFlaw::NoArea;
        return check;
    }
    for (std::size_t h = 0; h < face.inner.size(); ++h) {
        if (!(0.5 * Length(NewellVector(face.inner[h])) > minimumArea)) {
            check.flaw = FaceFlaw::NoArea;
            check.hole = h;
            return check;
        }
    }
    // The plane the file stored, else the one the outer loop turns around,
    // else the one that fits all points best: on a thin face a point a
    // little off tilts the loop's normal far more than the points lie off.
    const double tolerance = PlaneTolerance(extent);
    const Point3 stored = face.plane ? Unit(face.plane->normal) : Point3{};
    if ((Length(stored) > 0.0 && HeldByPlane(face, stored, tolerance)) ||
        HeldByPlane(face, loopNormal, tolerance)) {
        return check;
    }
    if (HeldByPlane(face, FittedNormal(face, true, loopNormal), tolerance)) {
        return check;
    }
    // Name the loop at fault: the outer loop when no plane holds it alone,
    // else the first hole off the plane midway through the outer loop.
    check.flaw = FaceFlaw::NotPlanar;
    const Point3 origin = face.outer.front();
    auto spread = [&](Point3 normal) {
        const Heights h = LoopHeights(face.outer, origin, normal);
        return h.high - h.low;
    };
    Point3 normal = Length(stored) > 0.0 ? stored : loopNormal;
    if (spread(normal) > 2.0 * tolerance) {
        normal = loopNormal;
    }
    if (spread(normal) > 2.0 * tolerance) {
        normal = FittedNormal(face, false, loopNormal);
    }
    const Heights outer = LoopHeights(face.outer, origin, normal);
    if (outer.high - outer.low > 2.0 * tolerance) {
        return check;
    }
    const double middle = 0.5 * (outer.low + outer.high);
    for (std::size_t h = 0; h < face.inner.size(); ++h) {
        const Heights hole = LoopHeights(face.inner[h], origin, normal);
        if (hole.low < middle - tolerance || hole.high > middle + tolerance) {
            check.hole = h;
            return check;
        }
    }
    return check;
}

} // namespace sk
