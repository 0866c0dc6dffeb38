// The water passes: for each water surface, what lies under it (refraction)
// and what it mirrors (reflection), each into the surface's own image.
#include <GL/glew.h>

#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"

int GScene::waterPasses(const FrameContext& frame) {
    // Drawn in turns on a lower quality: refraction in one frame, reflection in
    // the next, each image a frame old at most. Both come in the first frame
    // after the targets are made, so that neither is ever empty.
    const bool both = !quality.alternateWaterImages || !waterImagesFilled;
    const bool refraction = both || (waterFrame % 2) == 0;
    const bool reflection = both || (waterFrame % 2) == 1;
    ++waterFrame;
    waterImagesFilled = true;
    // The views drawn into the water images sample the scene's textures without
    // anisotropic taps: the images are small and seen through waves, so the taps
    // show nowhere there, and on the software renderer some views of the meadow
    // in them made a frame take seconds (minutes at the medium preset's size).
    GTextureCache& textures = *GTextureCache::instance();
    const bool anisotropic = textures.anisotropicFiltering;
    if (anisotropic) textures.applyAnisotropy(false);
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) {
            if (refraction) refractionPass(water, frame);
            if (reflection) reflectionPass(water, frame);
        }
    }
    if (anisotropic) textures.applyAnisotropy(true);
    return 0;
}

namespace {

// Binds the water surface's framebuffer with one of its images to draw into, cleared.
void beginWaterImage(const GWaterGrid& water, GLenum image) {
    glBindFramebuffer(GL_FRAMEBUFFER, water.waterFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(water.targetWidth), static_cast<GLsizei>(water.targetHeight));
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(image);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endWaterImage() {
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

int GScene::refractionPass(GWaterGrid* water, const FrameContext& frame) {
    beginWaterImage(*water, GL_COLOR_ATTACHMENT1);
    // The main view, keeping what lies under the water.
    const float wy = water->getWorldPosition().y;
    drawObjects(PassView{getCurrentCamera(), std::array<float, 4>{0, -1, 0, wy + water->refractionClipOffset},
                         PASS_WATER},
                frame);
    endWaterImage();
    return 0;
}

int GScene::reflectionPass(GWaterGrid* water, const FrameContext& frame) {
    beginWaterImage(*water, GL_COLOR_ATTACHMENT0);
    // The mirrored view, keeping what lies over the water.
    GCamera* camera = getCurrentCamera();
    if (camera != nullptr) aimReflectionCamera(*water, *camera);
    const float wy = water->getWorldPosition().y;
    drawObjects(PassView{water->reflectionCamera, std::array<float, 4>{0, 1, 0, water->reflectionClipOffset - wy},
                         PASS_WATER},
                frame);
    endWaterImage();
    return 0;
}

void GScene::aimReflectionCamera(GWaterGrid& water, GCamera& camera) {
    const GVec4f c = camera.getPosition();
    const float wy = water.getWorldPosition().y;
    GCamera* reflection = water.reflectionCamera;
    reflection->setPosition(GVec4f(c.x, 2 * wy - c.y, c.z, 1));
    GVec4f f = camera.inverseView * GVec4f(0, 0, -1, 0);
    f.normalize();
    const GVec4f r(f.x, -f.y, f.z, 1);  // f mirrored in the plane with normal (0, 1, 0)
    reflection->lookAt(reflection->getPosition() + r, GVec4f(0, 1, 0, 0));
}

int GScene::createWaterTargets() {
    int result = 0;
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) result |= water->createWaterTargets();
    }
    return result;
}
