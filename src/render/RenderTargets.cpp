// The frame's render targets, made and released pass by pass as the frame's
// pass table lists them.
#include "objects/GTextureCache.h"
#include "render/FramePassTable.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"

int GScene::createRenderTargets() {
    int result = 0;
    for (const FramePass& pass : FRAME_PASSES) {
        if (pass.createTargets != nullptr) result |= (this->*pass.createTargets)();
    }
    return result;
}

int GScene::recreateRenderTargets() {
    for (const FramePass& pass : FRAME_PASSES) {
        if (pass.target != nullptr) (this->*pass.target).release();
    }
    const int result = createRenderTargets();  // a water surface releases its own images first
    GTextureCache::instance()->setAnisotropicFiltering(quality.anisotropicFiltering);
    restartImageTurns();
    return result;
}

void GScene::restartImageTurns() {
    shadowMapFilled = false;
    waterFrame = shadowFrame = 0;
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) water->refractionDrawn = water->reflectionDrawn = 0;
    }
}
