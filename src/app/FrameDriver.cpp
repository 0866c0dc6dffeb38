/*
 * Plays the script of the demo on the scene's own instances and viewpoint, which it shares by
 * pointer and does not own. Each advance first drops removed instances, then starts at most one
 * character, moves the block if the viewpoint has changed, and last moves the camera, so a
 * viewpoint reached in one call moves the block in the next. A jump sets the camera, the block and
 * the remembered viewpoint in one go, and advance carries on from there.
 */
#include "app/FrameDriver.h"

#include <algorithm>
#include <iostream>

#include "models/GModelInstance.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

namespace {

struct BlockPlace {
    int viewpoint;
    GVec4f base;
    GVec4f rotation;
};

// Where the block of characters stands from a viewpoint of the flight on.
const BlockPlace BLOCK_PLACES[] = {
    {.viewpoint = 0, .base = {-70, -148, 215, 1}, .rotation = {0, 0, 0, 1}},
    {.viewpoint = 2, .base = {-60, -148, 105, 1}, .rotation = {0, 1.5707964f, 0, 1}},
    {.viewpoint = 6, .base = {70, -148, -135, 1}, .rotation = {0, 1.5707964f, 0, 1}},
    {.viewpoint = 15, .base = {-60, -148, 105, 1}, .rotation = {0, 1.5707964f, 0, 1}},
    {.viewpoint = 21, .base = {-70, -148, 215, 1}, .rotation = {0, 0, 0, 1}},
};

// Fills rows of three, 20 apart, leaving out instance 0. Instance 5 has index 4, so column 1 and
// row 1: from the base (-70, -148, 215) it stands at (-50, -148, 195).
void putBlock(const std::vector<GModelInstance*>& instanceList, const BlockPlace& place) {
    for (size_t j = 1; j < instanceList.size(); ++j) {
        const size_t index = j - 1;
        const float column = static_cast<float>(index % 3), row = static_cast<float>(index / 3);
        const GVec4f at = place.base + GVec4f(20.0f * column, 0, -20.0f * row, 1);
        instanceList[j]->setPosition(GVec4f(at.x, at.y, at.z, 1));
        instanceList[j]->setRotation(place.rotation);
    }
}

// Returns true when the viewpoint has a place in the table.
bool moveCharacterBlock(const std::vector<GModelInstance*>& instanceList, int viewpoint) {
    for (const BlockPlace& place : BLOCK_PLACES) {
        if (place.viewpoint != viewpoint) continue;
        putBlock(instanceList, place);
        return true;
    }
    return false;
}

}  // namespace

FrameDriver::FrameDriver(bool antiAliasing) {
    GScene& scene = GScene::instance();
    instanceList = scene.copyInstances();
    // Flags set earlier are dropped here, so a switch meant to last must be set after the driver
    // is made.
    scene.flags = 0;
    scene.flags |= SCENE_DRAW_SKYBOX | SCENE_DRAW_GRIDS;
    if (!antiAliasing) scene.flags |= SCENE_NO_ANTIALIASING;  // F5 switches it on
}

void FrameDriver::placeBlockAsOf(int viewpoint) {
    const BlockPlace* latest = nullptr;
    for (const BlockPlace& place : BLOCK_PLACES) {
        // Relies on the table being in ascending order: for viewpoint 10 the rows 0, 2 and 6 all
        // match and 6, the last, wins. A negative viewpoint matches none and leaves the block
        // alone.
        if (place.viewpoint <= viewpoint) latest = &place;
    }
    if (latest != nullptr) putBlock(instanceList, *latest);
}

void FrameDriver::advance(double dt) {
    GScene& scene = GScene::instance();
    // Instances the scene has removed (and deleted) leave this copy too.
    std::erase_if(instanceList, [&](GModelInstance* instance) {
        // Only the pointer values are compared, since the instance may already be deleted; this
        // has to come before anything below uses the list.
        return std::find(scene.instances.begin(), scene.instances.end(), instance) == scene.instances.end();
    });
    elapsed += dt;
    startTimer += dt;
    // Start the idle characters one after another.
    if (startTimer > CHARACTER_START_INTERVAL) {
        if (nextCharacter < instanceList.size()) {
            GModelInstance* character = instanceList[nextCharacter];
            GAnimationState* state = character->animationState;
            // A character that is already animated, or has no animations, is left as it is but
            // still uses up its turn.
            if (state != nullptr && state->currentAnimation == nullptr && !state->animations->empty()) {
                GScene::restartAnimation(character, &state->animations->front());
                if (trace != nullptr) {
                    *trace << "character " << nextCharacter << " starts dancing at " << elapsed << " s" << std::endl;
                }
            }
        }
        // Starting again from zero allows one start per call: frames of 0.125 s start a character
        // at 0.375 s, and a frame of a whole second still starts just one.
        startTimer = 0.0;
        nextCharacter += 1;
    }
    // The block of characters jumps to its next place at certain viewpoints.
    const int viewpoint = static_cast<int>(scene.currentViewpoint);
    // The move stands before the test of trace so that it happens without a trace too. The initial
    // -1 makes viewpoint 0 count as a change on the first call.
    if (viewpoint != previousViewpoint && moveCharacterBlock(instanceList, viewpoint) && trace != nullptr) {
        *trace << "block moves at viewpoint " << viewpoint << " at " << elapsed << " s" << std::endl;
    }
    previousViewpoint = viewpoint;
    // The opening flight plays once; then only the keyboard and mouse move the camera.
    const bool moves = !flightPaused || stepFlight;
    // A step lasts for one advance, whether or not the flight was paused.
    stepFlight = false;
    flightHeldLastFrame = pathActive && !moves;
    if (pathActive && moves && scene.followPath(dt * flightPace) == 1) {
        pathActive = false;
        // Back at viewpoint 0, the next advance sees the change and returns the block to its first
        // place.
        scene.currentViewpoint = 0;
        scene.pathPosition = 0.0;
    }
}

// The size becomes signed before the subtraction, so a single viewpoint gives -1, which jumpTo
// refuses, and not a huge unsigned number.
int FrameDriver::lastJumpViewpoint() { return static_cast<int>(GScene::instance().viewpoints.size()) - 2; }

bool FrameDriver::jumpTo(int viewpoint) {
    GScene& scene = GScene::instance();
    if (viewpoint < 0 || viewpoint > lastJumpViewpoint()) return false;
    scene.currentViewpoint = static_cast<unsigned int>(viewpoint);
    scene.pathPosition = 0.0;
    pathActive = true;
    // A step of zero time puts the camera on the path without moving it along.
    scene.followPath(0.0);
    placeBlockAsOf(viewpoint);
    // The block is already placed, so the next advance must not take the jump for a change of
    // viewpoint.
    previousViewpoint = viewpoint;
    return true;
}

