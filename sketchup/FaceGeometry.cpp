/*
 * Derives face quantities from Newell's vector of each loop. The normal comes from the outer loop
 * alone, and the area is half that vector's length less each hole's vector projected on the
 * normal.
 */
#include "sketchup/FaceGeometry.h"

#include "sketchup/Vector3.h"

namespace sk {

Point3 NewellVector(const std::vector<Point3>& loop)
{
    // Relative to the first point, so that far-away faces keep their digits.
    Point3 sum;
    // An empty loop gives the zero vector.
    if (loop.empty()) {
        return sum;
    }
    const Point3 origin = loop.front();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point3 a = loop[i] - origin;
        // The modulo closes the loop, so the last point pairs with the first.
        const Point3 b = loop[(i + 1) % loop.size()] - origin;
        sum = sum + Cross(a, b);
    }
    return sum;
}

Point3 FaceNormal(const Face& face)
{
    const Point3 n = NewellVector(face.outer);
    const double length = Length(n);
    // A zero, NaN or infinite length gives the zero normal, for example for a collinear outer
    // loop.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return {};
    }
    return n * (1.0 / length);
}

double FaceArea(const Face& face)
{
    const Point3 normal = FaceNormal(face);
    double area = 0.5 * Length(NewellVector(face.outer));
    for (const auto& hole : face.inner) {
        // fabs makes a hole subtract its area whichever way it winds; a 10 x 10 face with a 2 x 2
        // hole gives 100 - 4 = 96. With a zero normal, holes subtract nothing.
        area -= 0.5 * std::fabs(Dot(NewellVector(hole), normal));
    }
    return area;
}

std::size_t FaceVertexCount(const Face& face)
{
    // For example, a square with a triangular hole counts 4 + 3 = 7.
    std::size_t count = face.outer.size();
    for (const auto& hole : face.inner) {
        count += hole.size();
    }
    return count;
}

} // namespace sk
