/*
 * Changes the running scene over to a named preset. An unknown name returns before the scene is
 * touched; otherwise usePreset() comes first, so that prepareFirstFrame() works on the new preset.
 */
#include "app/panel/PresetSwitch.h"

#include <iostream>

#include "app/GApplication.h"
#include "hud/GTextRenderer.h"
#include "render/GScene.h"

bool switchPreset(const std::string& name, double time) {
    QualitySettings chosen;
    if (!QualitySettings::byName(name, chosen)) return false;
    GScene& scene = GScene::instance();
    if (scene.quality.name == chosen.name) return true;
    const int incomplete = scene.usePreset(chosen);
    scene.prepareFirstFrame(GApplication::instance().flags, time);
    const std::string text = "preset " + name + ": shadow map " + std::to_string(chosen.shadowMapSize) +
                             ", water images " + std::to_string(chosen.waterImageSize) + ", scene image 1/" +
                             std::to_string(chosen.sceneImageDivisor) + " of the window";
    std::cout << text << "\n" << std::flush;
    GTextRenderer::instance().addMessage(text);
    // An incomplete render target is just warned about: the preset stays in use and the result is
    // true.
    if (incomplete != 0) std::cerr << "Warning: a render target of the " << name << " preset is incomplete" << std::endl;
    return true;
}
