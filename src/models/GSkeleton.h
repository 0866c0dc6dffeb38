#pragma once

#include <cstddef>

#include "models/GBone.h"
#include "objects/GGraphicsObject.h"

constexpr std::size_t SKELETON_NAME_SIZE = 25;

// Owns the bone tree, remembers the scale last applied and draws the bones.
class GSkeleton final : public GGraphicsObject {
public:
    GSkeleton();
    // Copies the placement, name, scale and the whole bone tree.
    GSkeleton(const GSkeleton& other);
    GSkeleton& operator=(const GSkeleton&) = delete;
    ~GSkeleton() override;

    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    // Multiplies every joint position by the factor (compounding); scale holds the last factor.
    void setScale(float factor);

    GBone* rootBone = nullptr;
    char name[SKELETON_NAME_SIZE] = {};
    float scale = 1.0f;
};
