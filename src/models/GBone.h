#pragma once

#include <cstddef>
#include <vector>

#include "math/GBoundingBox.h"
#include "math/GMatrix16.h"

constexpr std::size_t BONE_NAME_SIZE = 60;

// One joint of a skeleton: it turns about its bind-pose joint position by three
// angles and carries its children; globalTransform maps bind-pose model-space
// vertices straight to posed ones.
class GBone : public GObject {
public:
    GBone() = default;
    // Deep copy; the root offset is not copied (playback sets it).
    GBone(const GBone& other);
    GBone& operator=(const GBone&) = delete;
    ~GBone() override;

    void updateTransforms(const GMatrix16* parentTransform);
    void resetPose();
    GBone* findBone(int boneIndex);
    int countDescendants() const;
    // Writes the 16 floats of globalTransform of the subtree at 16 * index.
    void writeTransforms(float* buffer) const;
    void draw(const GMatrix16* modelMatrix, const GMatrix16* placementMatrix, int flags, double time, double frameTime);

    int index = 0;
    int parentIndex = -1;
    char name[BONE_NAME_SIZE] = {};
    GVec4f rootOffset;
    GVec4f jointPosition;
    GVec4f currentPosition;
    GMatrix16 bindTransform;
    GMatrix16 toJoint;
    GMatrix16 jointRotationX;
    GMatrix16 jointRotationY;
    GMatrix16 jointRotationZ;
    GMatrix16 fromJoint;
    GMatrix16 rootTranslation;
    GMatrix16 globalTransform = GMatrix16::identity();
    GBoundingBox* hitBox = nullptr;
    std::vector<GBone*> children;
    GVec4f angles;
};
