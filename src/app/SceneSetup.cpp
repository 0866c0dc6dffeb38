/*
 * Fills the shared scene with the demo's content: the flight's viewpoints, a castle with two water
 * surfaces, nine characters, a detail texture and a light. startModelTrials gets the import of
 * both models going early, and setUpScene later asks the same loader for the same two files. A
 * model that is missing or lacks what the set-up needs ends it with 999, and what was added to the
 * scene before that stays there.
 */
#include "app/SceneSetup.h"

#include "app/DemoFolders.h"

#include <iostream>

#include "models/GModelInstance.h"
#include "models/GModelLoader.h"
#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"
#include "render/GWaterGrid.h"

namespace {

constexpr const char* CASTLE_FILE = "Data/Models/castle/castle_tex_f.DAE";
constexpr const char* CHARACTER_FILE = "Data/Models/Characters/Dwarf.x";
constexpr const char* DETAIL_FILE = "Data/Models/detail.tga";
constexpr float QUARTER_TURN = 1.5707964f;

// Filled by position below, so the order of the fields counts: {15, 0.1, 1.6, 0.3} is a frequency
// of 15, an intensity of 0.1, a reflection offset of 1.6 and a refraction offset of 0.3.
struct WaterSettings {
    float waveFrequency, waveIntensity, reflectionClipOffset, refractionClipOffset;
};

GWaterGrid* createWater(GMesh* mesh, const WaterSettings& settings, int imageSize) {
    auto* water = new GWaterGrid(mesh, imageSize);
    water->waveFrequency = settings.waveFrequency;
    water->waveIntensity = settings.waveIntensity;
    water->reflectionClipOffset = settings.reflectionClipOffset;
    water->refractionClipOffset = settings.refractionClipOffset;
    return water;
}

int fail(const std::string& why) {
    std::cerr << "Error: " << why << std::endl;
    return 999;
}

}  // namespace

void startModelTrials() {
    GModelLoader::instance()->startTrialImport(CASTLE_FILE);
    GModelLoader::instance()->startTrialImport(CHARACTER_FILE);
    GModelLoader::instance()->importStartedTrials();
}

int setUpScene() {
    GScene& scene = GScene::instance();
    scene.setViewpoints(loadViewpoints(runningFolders().viewpointsRead));
    scene.pathPosition = 0.0;
    scene.currentViewpoint = 0;

    GModelLoader* loader = GModelLoader::instance();
    GModelLayout* castle = loader->loadModel(CASTLE_FILE, 1.0f, 0);
    if (castle == nullptr) return fail(std::string("the castle model ") + CASTLE_FILE + " could not be loaded");
    // Meshes 0 and 1 are indexed below, so their number is checked first. No instance or grid uses
    // the layout yet, so it is deleted here.
    if (castle->meshes.size() < 2) {
        delete castle;
        return fail("the castle model has no two meshes for its water surfaces");
    }
    castle->bumpStrength = 5.0f;

    // The water surfaces hide their meshes before the castle instance copies the visibility.
    scene.addGrid(createWater(castle->meshes[0], {15.0f, 0.1f, 1.6f, 0.3f}, scene.quality.waterImageSize));
    scene.addGrid(createWater(castle->meshes[1], {1.0f, 0.1f, 0.3f, 0.3f}, scene.quality.waterImageSize));
    scene.addModelInstance(new GModelInstance(castle));

    GModelLayout* dwarf = loader->loadModel(CHARACTER_FILE, 0.2f, 1);
    if (dwarf == nullptr) return fail(std::string("the character model ") + CHARACTER_FILE + " could not be loaded");
    // The loop takes the address of animations[0], so an empty list has to be turned away before
    // it.
    if (dwarf->animations.empty()) {
        delete dwarf;
        return fail("the character model has no animation");
    }
    dwarf->bumpStrength = 1.0f;
    for (int i = 0; i < 9; ++i) {
        // Counts along a row first, three to a row: i = 5 gives column 2 and row 1, so x = 70 + 40
        // = 110 and z = -105 - 20 = -125.
        const int column = i % 3, row = i / 3;
        auto* character = new GModelInstance(dwarf);
        const GVec4f place(70.0f + 20.0f * static_cast<float>(column), -148.0f, -105.0f - 20.0f * static_cast<float>(row), 1);
        character->skeleton->setScale(0.2f);
        character->setPosition(place);
        character->setRotation(GVec4f(0, QUARTER_TURN, 0, 1));
        // Posed by the first animation at one second, then standing still until started.
        GScene::restartAnimation(character, &dwarf->animations[0], 0.0);
        character->animate(1.0);
        // Cleared only after animate has set the pose, which needs the animation chosen by
        // restartAnimation.
        character->animationState->currentAnimation = nullptr;
        scene.addModelInstance(character);
    }

    // Read at every preset, so that a damaged file is named even where the
    // preset leaves the grain out; 256 x 256, it costs about a millisecond.
    scene.detailTexture = GTextureCache::instance()->loadTexture(DETAIL_FILE, READ_BUILD_MIPMAPS);

    // Without a current camera this step is left out and the set-up still succeeds.
    if (GCamera* camera = scene.getCurrentCamera()) camera->setPosition(GVec4f(0, 0, 400, 1));
    scene.createLights({GVec4f(100, 2000, -1600, 1)}, {GVec4f(1, 1, 1, 1)});
    scene.lightOrbitScale = 2250.0f;
    return 0;
}
