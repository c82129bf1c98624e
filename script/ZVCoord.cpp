/*
 * Scales a coordinate in place to unit length.
 */
#include "script/ZVCoord.h"

#include <cmath>

void ZVCoord::Normalize()
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A length of 1e-9 or less skips the division, so (0,0,0) stays as it is, while (3,4,0)
    // becomes (0.6,0.8,0).
    if (std::fabs(static_cast<double>(length)) > 1e-9) {
        x /= length;
        y /= length;
        z /= length;
    }
}
