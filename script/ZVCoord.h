// Three single-precision values: a position, rotation, scale, vertex, normal
// or texture coordinate (u, v, 0).
#pragma once

class ZVCoord {
public:
    ZVCoord() = default;
    ZVCoord(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    ZVCoord(const ZVCoord&) = default;
    ZVCoord& operator=(const ZVCoord&) = default;
    virtual ~ZVCoord() = default;

    // Scales to unit length; a vector of (near) zero length stays as it is.
    void Normalize();

    bool operator==(const ZVCoord& o) const { return x == o.x && y == o.y && z == o.z; }

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
