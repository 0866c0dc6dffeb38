// The passes of one frame and the object pass they share.
#include <GL/glew.h>

#include <iostream>

#include "hud/GTextRenderer.h"
#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "objects/GSkyBox.h"
#include "objects/GTextureCache.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"
#include "render/GpuPassTimer.h"
#include "render/SceneFlags.h"
#include "render/ShadowRegion.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

namespace {

constexpr float SHADOW_CAMERA_DISTANCE = 2550.0f;
// How far from a looked-up point the shadow filter reads, in texels: four taps
// a texel to either side, each bilinear, and a margin.
constexpr int SHADOW_FILTER_REACH = 4;
const char* const RECOMPILED_EFFECTS[] = {effect_keys::SKINNING, effect_keys::SHADOW, effect_keys::WATER, effect_keys::BLUR,
                                          effect_keys::BLOOM};

// Maps clip space to texture space: [-1, 1] to [0, 1] on x, y and depth.
const GMatrix16 BIAS(0.5f, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1);

// Depth first, then shading: the instances' depth alone with the depth-only
// effect of the shadow map, then the whole object pass. Shading then finds
// every covered fragment behind this depth and skips it before running the
// fragment program, so each pixel is lit once, and the sky is drawn only where
// nothing stands in front of it. (The water images gain nothing from it: their
// few fragments cost less than drawing every instance twice.)
void depthThenShade(GScene& scene, int passFlags, double time, double frameTime) {
    scene.renderObjects(passFlags | PASS_SHADOW, time, frameTime);
    scene.renderObjects(passFlags, time, frameTime);
}

}  // namespace

int GScene::render(int appFlags, double time, double frameTime) {
    {
        ScopedPassTimer timed(GpuPassTimer::SHADOW);
        shadowPass(appFlags, time, frameTime);
    }
    {
        ScopedPassTimer timed(GpuPassTimer::WATER);
        waterPasses(appFlags, time, frameTime);
    }
    {
        ScopedPassTimer timed(GpuPassTimer::SCENE);
        sceneImagePass(appFlags, time, frameTime);
    }
    {
        ScopedPassTimer timed(GpuPassTimer::BLUR);
        blurPass();
    }
    {
        ScopedPassTimer timed(GpuPassTimer::BLOOM);
        bloomPass();
    }
    return 0;
}

int GScene::shadowPass(int appFlags, double time, double frameTime) {
    if (lights.empty() || lights.front()->camera == nullptr) return 1;
    // On a lower quality the light's depth image is drawn every other frame; the
    // shadow matrix stays with the image it belongs to.
    const bool skip = quality.shadowMapEveryOtherFrame && shadowMapFilled && (shadowFrame % 2) == 1;
    ++shadowFrame;
    if (skip) return 0;
    shadowMapFilled = true;
    GCamera* saved = getCurrentCamera();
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
    const TexelRect region = quality.shadowMapEveryOtherFrame || saved == nullptr
                                 ? TexelRect{0, 0, static_cast<int>(shadowWidth), static_cast<int>(shadowHeight)}
                                 : sampledShadowTexels(*saved, light->projection * light->view);
    lastShadowRegion = region;
    if (!region.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, static_cast<GLsizei>(shadowWidth), static_cast<GLsizei>(shadowHeight));
        glEnable(GL_SCISSOR_TEST);
        glScissor(region.x0, region.y0, region.x1 - region.x0, region.y1 - region.y0);
        glClear(GL_DEPTH_BUFFER_BIT);  // the target has no colour image
        setCurrentCamera(light);
        glPolygonOffset(2.5f, 1.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        renderObjects(appFlags | PASS_SHADOW, time, frameTime);
        glPolygonOffset(0.0f, 0.0f);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_SCISSOR_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setCurrentCamera(saved);
    return 0;
}

TexelRect GScene::sampledShadowTexels(GCamera& view, const GMatrix16& lightViewProjection) {
    const int width = static_cast<int>(shadowWidth), height = static_cast<int>(shadowHeight);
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

int GScene::waterPasses(int appFlags, double time, double frameTime) {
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
            if (refraction) refractionPass(water, appFlags, time, frameTime);
            if (reflection) reflectionPass(water, appFlags, time, frameTime);
        }
    }
    if (anisotropic) textures.applyAnisotropy(true);
    return 0;
}

int GScene::sceneImagePass(int appFlags, double time, double frameTime) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(sceneWidth), static_cast<GLsizei>(sceneHeight));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    depthThenShade(*this, appFlags, time, frameTime);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

int GScene::blurPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, blurFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(blurWidth), static_cast<GLsizei>(blurHeight));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT);
    blur(sceneColorTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

int GScene::bloomPass() {
    if (finalFramebuffer == 0) {
        glViewport(0, 0, windowWidth, windowHeight);
        bloom(sceneColorTexture, blurTextureA);
        return 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, finalFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(sceneWidth), static_cast<GLsizei>(sceneHeight));
    bloom(sceneColorTexture, blurTextureA);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finalFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, static_cast<GLint>(sceneWidth), static_cast<GLint>(sceneHeight), 0, 0, windowWidth,
                      windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    return 0;
}

void GScene::setClipPlane(bool on, float a, float b, float c, float d) {
    clipPlaneOn = on;
    clipPlane[0] = a, clipPlane[1] = b, clipPlane[2] = c, clipPlane[3] = d;
    GShader* skinning = GShaderRegistry::instance()->getShader(effect_keys::SKINNING);
    if (skinning == nullptr) return;
    skinning->setFloat("UseCustomClipPlane0", on ? 1.0f : 0.0f);
    if (on) skinning->setFloat4("CustomClipPlane0", a, b, c, d);
}

bool GScene::mayShow(const GVec4f& center, float radius) const {
    if ((flags & SCENE_NO_CULLING) != 0) return true;  // F8 shows what culling saves
    if (clipPlaneOn &&
        clipPlane[0] * center.x + clipPlane[1] * center.y + clipPlane[2] * center.z + clipPlane[3] < -radius) {
        return false;
    }
    const GCamera* camera = getCurrentCamera();
    return camera == nullptr || camera->isSphereVisible(center, radius);
}

int GScene::renderObjects(int passFlags, double time, double frameTime) {
    if (applicationFlags != nullptr && (*applicationFlags & APP_RECOMPILE_SHADERS)) {
        for (const char* key : RECOMPILED_EFFECTS) GShaderRegistry::instance()->recompileShader(key, 0x41);
        GTextRenderer::instance().addMessage("Recompiled shaders...");
        *applicationFlags &= ~APP_RECOMPILE_SHADERS;
    }
    const bool shadow = (passFlags & PASS_SHADOW) != 0;
    GCamera* camera = getCurrentCamera();
    if (camera == nullptr) return 0;
    if (!shadow && (flags & SCENE_DRAW_SKYBOX) && skyBox != nullptr) {
        skyBox->render(time, frameTime, &camera->rotationMatrix, nullptr, 0);
    }
    const GMatrix16 view = camera->view;
    for (GModelInstance* instance : instances) {
        GBoundingSphere* sphere = instance->getBoundingSphere();
        const bool visible = sphere == nullptr || mayShow(sphere->center, sphere->radius);
        if (visible) instance->render(time, frameTime, &view, nullptr, passFlags);
        if (shadow) continue;
        if (flags & SCENE_DRAW_BOUNDING_SPHERES) {
            if (sphere != nullptr) sphere->draw(&view);
            if (!lights.empty() && lights.front()->camera != nullptr) {
                lights.front()->camera->render(time, frameTime, &view, nullptr, passFlags);
            }
        }
    }
    // The grids (the water surfaces) once, over everything they may cover: drawing
    // them again after every instance, as once done, only repeated the same pixels.
    if (!shadow && (passFlags & PASS_WATER) == 0 && (flags & SCENE_DRAW_GRIDS)) {
        for (GGrid* grid : grids) grid->render(time, frameTime, &view, nullptr, passFlags);
    }
    return 0;
}

int GScene::refractionPass(GWaterGrid* water, int passFlags, double time, double frameTime) {
    glBindFramebuffer(GL_FRAMEBUFFER, water->waterFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(water->targetWidth), static_cast<GLsizei>(water->targetHeight));
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float wy = water->getWorldPosition().y;
    setClipPlane(true, 0, -1, 0, wy + water->refractionClipOffset);
    renderObjects(passFlags | PASS_WATER, time, frameTime);
    setClipPlane(false, 0, 0, 0, 0);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

int GScene::reflectionPass(GWaterGrid* water, int passFlags, double time, double frameTime) {
    glBindFramebuffer(GL_FRAMEBUFFER, water->waterFramebuffer);
    glViewport(0, 0, static_cast<GLsizei>(water->targetWidth), static_cast<GLsizei>(water->targetHeight));
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GCamera* camera = getCurrentCamera();
    const float wy = water->getWorldPosition().y;
    aimReflectionCamera(*water, *camera);
    setCurrentCamera(water->reflectionCamera);
    setClipPlane(true, 0, 1, 0, water->reflectionClipOffset - wy);
    renderObjects(passFlags | PASS_WATER, time, frameTime);
    setClipPlane(false, 0, 0, 0, 0);
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    setCurrentCamera(camera);
    return 0;
}
