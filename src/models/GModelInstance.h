#pragma once

#include <cstdint>
#include <vector>

#include "models/GModelLayout.h"

struct GMeshBuffers {
    std::uint32_t names[10] = {};
};

struct GMeshDrawInfo {
    int indexCount = 0;
    int faceCount = 0;
    int materialIndex = 0;
    int colorMap = -1;
    int bumpMap = -1;
    bool hasTexCoords = false;
    bool hasTangents = false;
    bool hasBitangents = false;
    bool visible = true;
    // The mesh's bounds in the model's space, for culling mesh by mesh.
    GVec4f boundsCenter;
    float boundsRadius = -1.0f;  // below 0: no vertices
};

// One placed copy of a model: its own placement, skeleton and animation state;
// the GPU buffers and animation lists stay with the shared layout.
class GModelInstance final : public GModelBase {
public:
    explicit GModelInstance(GModelLayout* layout);
    ~GModelInstance() override;
    GModelInstance(const GModelInstance&) = delete;
    GModelInstance& operator=(const GModelInstance&) = delete;

    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;

    // Rebuilds boneMatrices from the posed skeleton; returns the bone count. The
    // scene's update does it once a frame, and every pass draws with them.
    int buildBoneMatrices();
    // Advances the animation state one step at most and poses the skeleton:
    // 4 without an animation, 1 once it has run past its last step, else 0.
    int animate(double now);
    void applyPose(const GKeyframe& from, const GKeyframe& to, float t);

    GModelLayout* layout;
    std::vector<GMeshBuffers> meshBuffers;
    std::vector<std::vector<GMaterial>> meshMaterials;
    std::vector<GMeshDrawInfo> meshDrawInfo;
    std::vector<float> boneMatrices;

private:
    // The matrices and bone count all meshes of the instance share in a pass.
    // Gives the pass's effect what every mesh of the instance shares in the
    // pass (its matrices, bones, the light, the shadow lookup), once for all
    // its meshes. False without a camera to draw for.
    bool preparePass(const GMatrix16* view, const GMatrix16& world, int flags);
    void drawWith(size_t meshIndex, int flags);
    // The mesh's vertex array object, made at its first draw.
    std::uint32_t vertexArrayFor(size_t meshIndex);
    std::vector<std::uint32_t> meshArrays;
    void colourDraw(size_t meshIndex);
    void shadowDraw(size_t meshIndex);
};
