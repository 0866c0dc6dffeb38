// The shadow pass: the light's depth map, drawn only where the frame's views
// can read it, and the matrix that looks points up in it.
#include <GL/glew.h>

#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"
#include "render/ShadowRegion.h"

namespace {

constexpr float SHADOW_CAMERA_DISTANCE = 2550.0f;
// How far from a looked-up point the shadow filter reads, in texels: four taps
// a texel to either side, each bilinear, and a margin.
constexpr int SHADOW_FILTER_REACH = 4;

// Maps clip space to texture space: [-1, 1] to [0, 1] on x, y and depth.
const GMatrix16 BIAS(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);

}  // namespace

int GScene::shadowPass(const FrameContext& frame, FrameStatistics& statistics) {
    if (lights.empty() || lights.front()->camera == nullptr) return 1;
    // On a lower quality the light's depth image is drawn every other frame; the
    // shadow matrix stays with the image it belongs to.
    const bool skip = quality.shadowMapEveryOtherFrame && shadowMapFilled && (shadowFrame % 2) == 1;
    ++shadowFrame;
    if (skip) return 0;
    shadowMapFilled = true;
    GCamera* viewer = getCurrentCamera();
    GCamera* light = lights.front()->camera;
    light->setPosition(lights.front()->getPosition());
    GVec4f d = GVec4f(0, 0, 0, 1) - light->getPosition();
    d.normalize();
    light->setPosition(GVec4f(-SHADOW_CAMERA_DISTANCE * d.x, -SHADOW_CAMERA_DISTANCE * d.y,
                              -SHADOW_CAMERA_DISTANCE * d.z, 1));
    light->lookAt(GVec4f(0, 0, 0, 1), GVec4f(0, 1, 1, 1));
    shadowMatrix = BIAS * (GMatrix16::identity() * light->projection * light->view);
    // Only the texels this frame's views can read are cleared and drawn; a map
    // kept for the next frame too is drawn whole, as that frame looks elsewhere.
    const int width = static_cast<int>(shadowTarget.width), height = static_cast<int>(shadowTarget.height);
    // The frame drawn before the first draws one texel, unless the map is kept
    // for the next frame: then the first frame finds it made.
    const bool onePixel = frame.unseen && !quality.shadowMapEveryOtherFrame;
    const TexelRect region = onePixel ? TexelRect{0, 0, 1, 1}
                             : quality.shadowMapEveryOtherFrame || viewer == nullptr
                                 ? TexelRect{0, 0, width, height}
                                 : sampledShadowTexels(*viewer, light->projection * light->view);
    statistics.shadowRegion = region;
    if (!region.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget.framebuffer);
        glViewport(0, 0, width, height);
        glPushAttrib(GL_SCISSOR_BIT);  // the frame drawn before the first keeps its own box on
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
        glClear(GL_DEPTH_BUFFER_BIT);  // the target has no colour image
        glPolygonOffset(2.5f, 1.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        drawObjects(PassView{light, std::nullopt, PASS_SHADOW}, frame);
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPopAttrib();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return 0;
}

TexelRect GScene::sampledShadowTexels(GCamera& view, const GMatrix16& lightViewProjection) {
    const int width = static_cast<int>(shadowTarget.width), height = static_cast<int>(shadowTarget.height);
    WorldBox receivers;
    for (GModelInstance* instance : instances) {
        const GBoundingSphere* sphere = instance->getBoundingSphere();
        if (sphere == nullptr) return TexelRect{0, 0, width, height};  // bounds unknown: all of it
        receivers.addSphere(sphere->center, sphere->radius);
    }
    // The scene image and the refraction images see through the main view; each
    // reflection image through its water's mirrored camera.
    TexelRect region = texelsSeen(view, receivers, lightViewProjection, width, height, SHADOW_FILTER_REACH);
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) {
            aimReflectionCamera(*water, view);
            region.unite(texelsSeen(*water->reflectionCamera, receivers, lightViewProjection, width, height,
                                    SHADOW_FILTER_REACH));
        }
    }
    return region;
}

int GScene::createShadowTarget() {
    const int size = fittedSide(static_cast<int>(quality.shadowMapSize), "the shadow map");
    shadowTarget.width = shadowTarget.height = static_cast<unsigned int>(size);
    glGenFramebuffers(1, &shadowTarget.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget.framebuffer);
    const float white[4] = {1, 1, 1, 1};
    // 16 bits of depth: the same shadows as the driver's 32-bit choice (the
    // reference frames agree), at half the memory and half the time to allocate.
    shadowTarget.depth = createTargetTexture(
        size, size, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_CLAMP_TO_BORDER, GL_LINEAR}, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTarget.depth, 0);
    // The shadow pass writes depth only: no colour image to fill, clear or keep
    // (an 8192 x 8192 colour texture would cost 256 MB and a clear per frame).
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return finishTarget();
}
