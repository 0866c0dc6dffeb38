#pragma once

#include <array>
#include <utility>
#include <vector>

#include "models/GMesh.h"

// The drawable form of a mesh: its data in GPU buffers, with up to four bone
// influences per vertex for the skinning effects.
class GAnimatedMesh final : public GMesh {
public:
    // Copies the source's lists; with takeOwnership the source is emptied and destroyed.
    GAnimatedMesh(GMesh* source, bool takeOwnership);

    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int bindToBone(int boneIndex) override;
    int addVertexWeights(std::vector<GVertexWeight> weights) override;
    int createBuffers() override;

    // Influence k of every vertex: (bone index as a float, weight).
    std::array<std::vector<std::pair<float, float>>, 4> boneInfluences;
    bool boneInfluencesBuilt = false;
    std::vector<GVec4f> bindPosePositions;
    std::vector<GVec4f> bindPoseNormals;

private:
    void buildBoneInfluences();
};
