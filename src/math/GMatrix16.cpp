#include "math/GMatrix16.h"

#include <algorithm>
#include <cmath>

namespace {

float det3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of the 3x3 minor of src without row `row` and column `col`.
float minorDeterminant(const float* src, int row, int col) {
    float v[9];
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == row) continue;
        for (int c = 0; c < 4; ++c) {
            if (c == col) continue;
            v[n++] = src[4 * r + c];
        }
    }
    return det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

}  // namespace

GMatrix16::GMatrix16(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                     float m8, float m9, float m10, float m11, float m12, float m13, float m14,
                     float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

GMatrix16 GMatrix16::identity() {
    GMatrix16 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

GMatrix16 GMatrix16::translation(float x, float y, float z) {
    GMatrix16 r = identity();
    r.m[3] = x;
    r.m[7] = y;
    r.m[11] = z;
    return r;
}

GMatrix16 GMatrix16::rotationX(float a) {
    GMatrix16 r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0] = 1.0f;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    r.m[15] = 1.0f;
    return r;
}

GMatrix16 GMatrix16::rotationY(float a) {
    GMatrix16 r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0] = c;
    r.m[2] = -s;
    r.m[5] = 1.0f;
    r.m[8] = s;
    r.m[10] = c;
    r.m[15] = 1.0f;
    return r;
}

GMatrix16 GMatrix16::rotationZ(float a) {
    GMatrix16 r;
    const float c = std::cos(a), s = std::sin(a);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    r.m[10] = 1.0f;
    r.m[15] = 1.0f;
    return r;
}

GMatrix16 GMatrix16::operator*(const GMatrix16& b) const {
    GMatrix16 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += m[4 * row + k] * b.m[4 * k + col];
            }
            r.m[4 * row + col] = sum;
        }
    }
    return r;
}

GVec4f GMatrix16::operator*(const GVec4f& v) const {
    float out[4];
    for (int row = 0; row < 4; ++row) {
        const float* e = &m[4 * row];
        out[row] = e[0] * v.x + e[1] * v.y + e[2] * v.z + e[3] * v.w;
    }
    return {out[0], out[1], out[2], out[3]};
}

GMatrix16 GMatrix16::transposed() const {
    GMatrix16 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            r.m[4 * row + col] = m[4 * col + row];
        }
    }
    return r;
}

GMatrix16 GMatrix16::transpose(const GMatrix16* p) { return p ? p->transposed() : GMatrix16(); }

float GMatrix16::determinant() const {
    // Cofactor expansion along the first row.
    return m[0] * minorDeterminant(m, 0, 0) - m[1] * minorDeterminant(m, 0, 1) +
           m[2] * minorDeterminant(m, 0, 2) - m[3] * minorDeterminant(m, 0, 3);
}

GMatrix16 GMatrix16::inverse(const GMatrix16* p, float det) {
    // A NaN determinant is not equal to 0 and goes on, as callers may rely on.
    if (p == nullptr || det == 0.0f) {
        return GMatrix16();
    }
    const float k = 1.0f / det;
    GMatrix16 cofactors;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const float value = minorDeterminant(p->m, i, j) * k;
            cofactors.m[4 * i + j] = ((i + j) % 2 != 0) ? -value : value;
        }
    }
    return cofactors.transposed();
}

GVec4f GMatrix16::toEulerDegrees() const {
    constexpr float invPi = 0.31830987f;
    // The angles of R = rotationX(x) * rotationY(-y) * rotationZ(z). Every angle
    // comes from atan2 of two entries rather than asin of one, so angles beyond
    // 90 degrees come back right and rounding never leaves asin's domain (NaN).
    const float cosY = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    const float y = std::atan2(std::clamp(m[2], -1.0f, 1.0f), cosY);
    float x = 0.0f, z = 0.0f;
    if (cosY > 1e-6f) {
        x = std::atan2(m[6], m[10]);
        z = std::atan2(m[1], m[0]);
    } else {
        // Gimbal lock: x and z turn about the same axis; all of it goes to x.
        x = -std::atan2(m[9], m[5]);
    }
    return {x * 180.0f * invPi, y * 180.0f * invPi, z * 180.0f * invPi, 1.0f};
}
