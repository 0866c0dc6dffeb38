#pragma once

#include <vector>

#include "math/GBoundingBox.h"
#include "models/Animation.h"
#include "models/GSkeleton.h"
#include "objects/GGraphicsObject.h"

// What a loaded model and a placed copy have in common: the placement and its
// world matrix, a skeleton, an animation state and lazily built bounds.
class GModelBase : public GGraphicsObject {
public:
    ~GModelBase() override;

    int translate(GVec4f delta) override;
    int moveTo(GVec4f p) override;
    int setPosition(GVec4f p) override;
    int setRotation(GVec4f r) override;
    virtual int translateBy(float x, float y, float z);
    virtual int updateBoundingSphere(int unused);
    virtual GBoundingBox* getBoundingBox();
    virtual GBoundingSphere* getBoundingSphere();

    int rebuildWorldMatrix();

    GSkeleton* skeleton = nullptr;
    GBoundingSphere* boundingSphere = nullptr;
    GBoundingBox* boundingBox = nullptr;
    GAnimationState* animationState = nullptr;
    GVec4f modelPosition;
    GVec4f modelRotation;
    GMatrix16 worldMatrix;
    std::vector<GGraphicsObject*> attachments;
    float bumpStrength = 1.0f;

protected:
    GModelBase() = default;
};
