/*
 * Holds what the frame is drawn from and moves it on with time: animation poses, the light's orbit
 * and the camera's path. The lists hold plain pointers; removeModelInstance deletes an instance,
 * and requests collected in removalList wait for processRemovals. The current camera is an index
 * into cameras, which drawObjects saves and restores around a pass. updateInstances builds the
 * bone matrices once, for the passes that draw with them.
 */
#include "render/GScene.h"

#include <algorithm>
#include <cmath>

#include "objects/GCamera.h"
#include "models/GModelInstance.h"
#include "objects/GLightSource.h"
#include "render/GWaterGrid.h"

GScene& GScene::instance() {
    static GScene* scene = new GScene();
    return *scene;
}

GCamera* GScene::getCurrentCamera() const {
    return currentCamera < cameras.size() ? cameras[currentCamera] : nullptr;
}

// A camera not yet in the list is appended, which leaves earlier indices valid, including the one
// drawObjects puts back.
void GScene::setCurrentCamera(GCamera* camera) {
    for (size_t i = 0; i < cameras.size(); ++i) {
        if (cameras[i] == camera) {
            currentCamera = static_cast<unsigned int>(i);
            return;
        }
    }
    cameras.push_back(camera);
    currentCamera = static_cast<unsigned int>(cameras.size() - 1);
}

int GScene::addGrid(GGrid* grid) {
    if (grid == nullptr) return 2;
    grids.push_back(grid);
    if (auto* water = dynamic_cast<GWaterGrid*>(grid)) water->createReflectionCamera();
    return 0;
}

float GScene::shoreLevel() const {
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) return water->getWorldPosition().y;
    }
    return NO_SHORE;
}

// From here on the scene may delete the instance, through removeModelInstance, so it must come
// from new.
int GScene::addModelInstance(GModelInstance* instance) {
    instances.push_back(instance);
    return 0;
}

std::vector<GModelInstance*> GScene::copyInstances() const { return instances; }

int GScene::removeModelInstance(GModelInstance* instance) {
    // Every entry goes before the one deletion: an instance listed twice must
    // leave no pointer behind, and a second request finds nothing to delete.
    const auto removed = std::erase(instances, instance);
    std::erase(removalList, instance);
    if (removed > 0) delete instance;
    return 0;
}

int GScene::processRemovals() {
    // The list is moved out first because removeModelInstance erases from removalList, which would
    // disturb a loop over it. An instance requested twice is deleted once: the second call finds
    // no entry in instances.
    const std::vector<GModelInstance*> pending = std::move(removalList);
    removalList.clear();
    for (GModelInstance* instance : pending) removeModelInstance(instance);
    return 0;
}

int GScene::updateInstances(double time, double frameTime) {
    for (GModelInstance* instance : instances) {
        instance->update(time, frameTime);
        // A result of 1 from animate sends the instance back to its "base" animation; without one
        // of that name nothing is restarted.
        if (instance->animationState != nullptr && instance->animate(time) == 1) {
            const int base = findAnimation(*instance->animationState, "base");
            if (base >= 0) restartAnimation(instance, &(*instance->animationState->animations)[static_cast<size_t>(base)]);
        }
        // The frame's pose, once: every pass of the frame draws with these.
        instance->buildBoneMatrices();
    }
    return 0;
}

int GScene::setAnimationStartTimes(double time) {
    for (GModelInstance* instance : instances) {
        if (instance->animationState != nullptr) instance->animationState->startTime = time;
    }
    return 0;
}

void GScene::restartAnimation(GModelInstance* instance, GAnimation* animation, std::optional<double> startTime) {
    GAnimationState* state = instance->animationState;
    if (state == nullptr) return;
    // A start time of 0 taken as "now" would make the first animate call see
    // the whole clock as elapsed and skip the first step (a hitch at every
    // loop of "base"; a one-step animation would never pose).
    state->startTime = startTime.value_or(0.0);
    state->startPending = !startTime.has_value();
    state->elapsedTime = 0.0;
    state->keyIndex = 0;
    state->ended = 1;
    state->currentAnimation = animation;
}

int GScene::createLights(const std::vector<GVec4f>& positions, const std::vector<GVec4f>& colours) {
    for (size_t i = 0; i < positions.size(); ++i) {
        auto* light = new GLightSource();
        light->setPosition(positions[i]);
        light->createCamera();
        // Lights beyond the end of colours keep the colour they were made with.
        if (i < colours.size()) {
            light->color.r = colours[i].x;
            light->color.g = colours[i].y;
            light->color.b = colours[i].z;
        }
        lights.push_back(light);
    }
    return 0;
}

void GScene::setViewpoints(const std::vector<GViewpoint>& list) { viewpoints = list; }

int GScene::animateLight(double time) {
    if (lights.empty()) return 1;
    GVec4f p = lights.front()->getPosition();
    const double a = lightOrbit.angleAt(time);
    // Only x and z change, so the light circles the y axis at its own height: a lightOrbitScale of
    // 100 gives a radius of 40.
    p.x = static_cast<float>(std::cos(a) * lightOrbitScale * 0.4);
    p.z = static_cast<float>(std::sin(a) * lightOrbitScale * 0.4);
    lights.front()->setPosition(p);
    return 0;
}

int GScene::followPath(double frameTime) {
    // A path needs two viewpoints; with fewer it has ended before it began.
    if (viewpoints.size() < 2 || currentViewpoint + 1 >= viewpoints.size()) return 1;
    // pathPosition is the share of the current segment covered, so a speed of 0.5 and a frameTime
    // of 0.1 add 0.05.
    pathPosition += viewpoints[currentViewpoint].speed * frameTime;
    if (pathPosition > 1.0) pathPosition = 1.0;
    // The clamp above makes this exact comparison work; what overshoots 1 is dropped, so one call
    // passes at most one viewpoint.
    if (pathPosition == 1.0) {
        ++currentViewpoint;
        pathPosition = 0.0;
    }
    // With three viewpoints the path ends at currentViewpoint 2, before b would read past the
    // list.
    if (currentViewpoint >= viewpoints.size() - 1) return 1;
    const GViewpoint& a = viewpoints[currentViewpoint];
    const GViewpoint& b = viewpoints[currentViewpoint + 1];
    const float u = static_cast<float>(pathPosition);
    const GVec4f position = a.position * (1.0f - u) + b.position * u;
    const GVec4f rotation = a.rotation * (1.0f - u) + b.rotation * u;
    if (!cameras.empty()) {
        cameras.front()->setPosition(position);
        cameras.front()->setRotation(rotation);
    }
    return 0;
}
