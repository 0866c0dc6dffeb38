#pragma once

#include "math/GObject.h"

// Four floats: positions, directions and rotation angles (radians about X, Y, Z).
// Arithmetic works on x, y, z; sums, differences and cross products have w = 1,
// scaling and division keep the operand's w.
class GVec4f : public GMathObject {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    GVec4f() = default;
    GVec4f(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    GVec4f operator+(const GVec4f& b) const;
    GVec4f operator-(const GVec4f& b) const;
    GVec4f operator*(float s) const;
    GVec4f operator/(float s) const;
    GVec4f cross(const GVec4f& b) const;

    float length() const;
    // Scales x, y, z to unit length and sets w = 1. A zero-length vector is left
    // unchanged instead of turning into NaNs.
    void normalize();

    // Linear blend: elapsed = 0 gives from, elapsed = duration gives to (w = 1).
    static GVec4f interpolate(float duration, float elapsed, const GVec4f& from, const GVec4f& to);
    // a + (b - a) * t on x, y and z; w stays a's.
    static GVec4f lerp(const GVec4f& a, const GVec4f& b, float t);
};
