#pragma once

#include "math/GObject.h"

// A colour with components in 0..1; its owner fills the four fields.
class GRGBAColor : public GMathObject {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    GRGBAColor() = default;
    GRGBAColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
};
