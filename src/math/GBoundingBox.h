#pragma once

#include <algorithm>

#include "math/GMatrix16.h"

// Widens lo and hi in x, y and z so that they take in p; w stays as it is.
inline void growBounds(GVec4f& lo, GVec4f& hi, const GVec4f& p) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    lo.z = std::min(lo.z, p.z);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
    hi.z = std::max(hi.z, p.z);
}

// A box given by two opposite corners, with its eight corner points; the owner
// transforms the corners and calls computeCorners.
class GBoundingBox : public GMathObject {
public:
    GVec4f localMin;
    GVec4f localMax;
    GVec4f transformedMin;
    GVec4f transformedMax;
    GVec4f corners[8];

    int computeCorners();
    // Red wire box through the corners (debug display).
    int draw(const GMatrix16* view, const GMatrix16* model);
};

// A centre and a radius; drawn as a wire cube that encloses the sphere.
class GBoundingSphere : public GMathObject {
public:
    GVec4f center{0, 0, 0, 1};
    float radius = 0.0f;

    int draw(const GMatrix16* view);
};
