#pragma once

#include "math/GMatrix16.h"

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
