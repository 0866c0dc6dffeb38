/*
 * Vector arithmetic on x, y and z; w is never an operand, it is either set to 1 or passed through.
 */
#include "math/GVec4f.h"

#include <cmath>

GVec4f GVec4f::operator+(const GVec4f& b) const { return {x + b.x, y + b.y, z + b.z, 1.0f}; }

GVec4f GVec4f::operator-(const GVec4f& b) const { return {x - b.x, y - b.y, z - b.z, 1.0f}; }

GVec4f GVec4f::operator*(float s) const { return {x * s, y * s, z * s, w}; }

GVec4f GVec4f::operator/(float s) const {
    const float k = 1.0f / s;
    return {x * k, y * k, z * k, w};
}

GVec4f GVec4f::cross(const GVec4f& b) const {
    return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 1.0f};
}

float GVec4f::length() const { return std::sqrt(x * x + y * y + z * z); }

void GVec4f::normalize() {
    const float len = std::sqrt(x * x + y * y + z * z);
    if (len == 0.0f) {
        return;
    }
    const float k = 1.0f / len;
    x *= k;
    y *= k;
    z *= k;
    w = 1.0f;
}

GVec4f GVec4f::lerp(const GVec4f& a, const GVec4f& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w};
}

// Weights to by elapsed / duration and from by the rest: duration 4 and elapsed 1 give 0.25 * to +
// 0.75 * from. The duration must not be zero, and elapsed is not clamped, so a value past duration
// extrapolates.
GVec4f GVec4f::interpolate(float duration, float elapsed, const GVec4f& from, const GVec4f& to) {
    const float k = 1.0f / duration;
    return to * (elapsed * k) + from * ((duration - elapsed) * k);
}
