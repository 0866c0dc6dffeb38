#pragma once

#include <array>
#include <iterator>
#include <string_view>

#include "render/GScene.h"
#include "shaders/EffectKeys.h"

// The passes of a frame, in the order they run. Everything that lists the
// passes is made from this table: the frame itself (GScene::render), the
// render targets, the effects recompiled on request, the GPU timers, the
// profiler's bars, the timedemo's CSV columns and summary, and the frame
// bench's rows. A new pass is its function on GScene and one row here.
struct FramePass {
    // Its GPU timer's name: the profiler's label, the CSV's "NAME_ms" column.
    const char* name;
    // What it draws, in words, for the frame bench.
    const char* what;
    // The function that draws it; none for the pass the application draws
    // over the finished picture (the HUD).
    int (GScene::*draw)(const FrameContext&, FrameStatistics&);
    // The function that makes its render targets, and the target it owns
    // (released when the targets are made again); none where it has none or
    // they belong to others (each water surface owns its images).
    int (GScene::*createTargets)();
    RenderTarget GScene::*target;
    // The effects it draws with: recompiled when the user asks.
    std::array<const char*, 2> effects;
    // Its bar in the profiler overlay, RGBA.
    std::array<float, 4> colour;
};

inline constexpr FramePass FRAME_PASSES[] = {
    {"shadow", "shadow map", &GScene::shadowPass, &GScene::createShadowTarget, &GScene::shadowTarget,
     {effect_keys::SKINNING, effect_keys::SHADOW}, {0.4f, 0.55f, 1.0f, 0.9f}},
    {"water", "water images (all surfaces)", &GScene::waterPasses, &GScene::createWaterTargets, nullptr,
     {effect_keys::SKINNING, nullptr}, {0.3f, 0.85f, 0.95f, 0.9f}},
    {"scene", "scene image", &GScene::sceneImagePass, &GScene::createSceneTarget, &GScene::sceneTarget,
     {effect_keys::SKINNING, effect_keys::WATER}, {0.95f, 0.65f, 0.2f, 0.9f}},
    {"blur", "blur", &GScene::blurPass, &GScene::createBlurTarget, &GScene::blurTarget, {effect_keys::BLUR, nullptr},
     {0.7f, 0.7f, 0.7f, 0.9f}},
    {"bloom", "final picture (bloom)", &GScene::bloomPass, &GScene::createFinalTarget,
     &GScene::finalTarget, {effect_keys::BLOOM, nullptr}, {0.3f, 0.8f, 0.5f, 0.9f}},
    {"hud", "HUD, text and profiler", nullptr, nullptr, nullptr, {nullptr, nullptr}, {0.85f, 0.4f, 0.9f, 0.9f}},
};

inline constexpr int PASS_COUNT = static_cast<int>(std::size(FRAME_PASSES));

// The row of the pass with that name, or -1.
constexpr int passIndex(std::string_view name) {
    for (int p = 0; p < PASS_COUNT; ++p) {
        if (name == FRAME_PASSES[p].name) return p;
    }
    return -1;
}

// The pass the application draws over the finished picture (the row without
// a draw function), and the last pass the scene draws: the picture as it goes
// onto the window. Named rather than found by their draw functions, which
// not every compiler compares in a constant expression; the pass table test
// checks that each is the row it should be.
inline constexpr int OVERLAY_PASS = passIndex("hud");
inline constexpr int FINAL_PASS = passIndex("bloom");
static_assert(OVERLAY_PASS >= 0 && FINAL_PASS >= 0, "the overlay and the final pass are rows of the table");
