// The frame's render targets, made and released pass by pass as the frame's
// pass table lists them.
#include <iterator>

#include "objects/GSkyBox.h"
#include "objects/GTextureCache.h"
#include "render/FramePassTable.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

int GScene::createRenderTargets() {
    int result = 0;
    for (const FramePass& pass : FRAME_PASSES) {
        if (pass.createTargets != nullptr) result |= (this->*pass.createTargets)();
    }
    return result;
}

int GScene::resize(int width, int height) {
    if (width == windowWidth && height == windowHeight) return 0;
    windowWidth = width;
    windowHeight = height;
    return sceneTarget.framebuffer != 0 ? recreateRenderTargets() : 0;
}

int GScene::recreateRenderTargets() {
    for (const FramePass& pass : FRAME_PASSES) {
        if (pass.target != nullptr) (this->*pass.target).release();
    }
    const int result = createRenderTargets();  // a water surface releases its own images first
    GTextureCache::instance()->setAnisotropicFiltering(quality.anisotropicFiltering);
    // The next frame draws every image (a water surface's new images count as
    // empty already), and the turns start again from it.
    shadowMapFilled = false;
    waterFrame = shadowFrame = 0;
    return result;
}

int GScene::usePreset(const QualitySettings& chosen) {
    const bool otherSkyFaces = chosen.skyFaceSize != quality.skyFaceSize;
    quality = chosen;
    if (otherSkyFaces && skyBox != nullptr) {
        // The cache holds the faces at the old size under their names: they
        // are read again at the new one.
        GTextureCache::instance()->forget({std::begin(skyBox->faceFiles), std::end(skyBox->faceFiles)});
        skyBox->releaseBuffers();
        delete skyBox;
        skyBox = createDemoSkyBox(quality.skyFaceSize);
    }
    // The anti-aliasing switch as a start with this preset leaves it (F5 still turns it over).
    flags = quality.antiAliasing ? (flags & ~SCENE_NO_ANTIALIASING) : (flags | SCENE_NO_ANTIALIASING);
    return recreateRenderTargets();
}
