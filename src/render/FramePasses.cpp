// The frame: its passes in the order of the pass table, and the object pass
// they share.
#include <GL/glew.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "hud/GTextRenderer.h"
#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "objects/GSkyBox.h"
#include "render/FrameFlags.h"
#include "render/GGrid.h"
#include "render/FramePassTable.h"
#include "render/GScene.h"
#include "render/GpuPassTimer.h"
#include "render/SceneFlags.h"
#include "shaders/GShaderRegistry.h"

FrameStatistics GScene::render(int appFlags, double time, double frameTime) {
    const FrameContext frame{appFlags, time, frameTime};
    FrameStatistics statistics;
    for (int p = 0; p < PASS_COUNT; ++p) {
        const FramePass& pass = FRAME_PASSES[p];
        if (pass.draw == nullptr) continue;  // drawn by the application over the picture
        ScopedPassTimer timed(passTimer, p);
        (this->*pass.draw)(frame, statistics);
    }
    return statistics;
}

void GScene::prepareFirstFrame(int appFlags, double time) {
    // The scissor box, not the rasteriser's discard: with the rasteriser off a
    // software GL skips making the fragment programs.
    const FrameContext frame{appFlags, time, 0.0, true};
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    FrameStatistics unseen;
    for (const FramePass& pass : FRAME_PASSES) {
        if (pass.draw != nullptr) (this->*pass.draw)(frame, unseen);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
}

int GScene::drawObjects(const PassView& view, const FrameContext& frame) {
    // The view is the current camera and clip plane for this call only: what
    // was current before is current again afterwards.
    const unsigned int previousCamera = currentCamera;
    if (view.camera != nullptr) setCurrentCamera(view.camera);
    if (view.clipPlane) {
        const std::array<float, 4>& p = *view.clipPlane;
        setClipPlane(true, p[0], p[1], p[2], p[3]);
    }
    const int result = renderObjects(frame.appFlags | view.passFlags, frame.time, frame.frameTime);
    if (view.clipPlane) setClipPlane(false, 0, 0, 0, 0);
    currentCamera = previousCamera;
    return result;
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

namespace {

// The effects the passes draw with, each once, in the order of the pass table.
void recompileEffects() {
    std::vector<std::string_view> done;
    GShaderRegistry& registry = *GShaderRegistry::instance();
    const int failedBefore = registry.failedRecompiles;
    for (const FramePass& pass : FRAME_PASSES) {
        for (const char* key : pass.effects) {
            if (key == nullptr || std::find(done.begin(), done.end(), key) != done.end()) continue;
            registry.recompileShader(key, EFFECT_LIST_TYPE);
            done.push_back(key);
        }
    }
    const int failed = registry.failedRecompiles - failedBefore;
    GTextRenderer::instance().addMessage(GShaderRegistry::recompileMessage(static_cast<int>(done.size()), failed));
}

}  // namespace

int GScene::renderObjects(int passFlags, double time, double frameTime) {
    if (applicationFlags != nullptr && (*applicationFlags & APP_RECOMPILE_SHADERS)) {
        recompileEffects();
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
