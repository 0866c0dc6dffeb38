#pragma once

#include <vector>

#include "models/GAnimatedMesh.h"
#include "models/GModelBase.h"

// The shared, loaded form of a model file: GPU meshes, the bind-pose skeleton
// and the animation lists that every instance reads.
class GModelLayout final : public GModelBase {
public:
    GModelLayout();
    ~GModelLayout() override;

    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    GBoundingBox* getBoundingBox() override;
    GBoundingSphere* getBoundingSphere() override;

    int computeBoundingBox();
    // Gives a model without bones a one-bone "Root" skeleton weighting every vertex fully.
    int buildRootSkeleton();

    std::vector<GAnimatedMesh*> meshes;
    // What the animation state points to; owned here, shared by the instances.
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
};
