#pragma once

#include "math/GVec4f.h"

// 4x4 float matrix, row-major (element (r, c) at m[4r + c]), acting on column
// vectors: v' = M v, and in A * B the matrix B applies first.
class GMatrix16 : public GMathObject {
public:
    float m[16] = {};

    // All zeros, not the identity.
    GMatrix16() = default;
    GMatrix16(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
              float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);

    float* data() { return m; }
    const float* data() const { return m; }

    static GMatrix16 identity();
    static GMatrix16 translation(float x, float y, float z);
    // Laid out so that each turns a column vector by -a about its axis.
    static GMatrix16 rotationX(float a);
    static GMatrix16 rotationY(float a);
    static GMatrix16 rotationZ(float a);

    GMatrix16 operator*(const GMatrix16& b) const;
    GVec4f operator*(const GVec4f& v) const;

    GMatrix16 transposed() const;
    // The zero matrix when p is null.
    static GMatrix16 transpose(const GMatrix16* p);
    float determinant() const;
    // Inverse of *p from its given determinant; the zero matrix when p is null or det == 0.
    static GMatrix16 inverse(const GMatrix16* p, float det);
    // Angles in degrees read from the rotation part, w = 1.
    GVec4f toEulerDegrees() const;
};
