#pragma once

#include <vector>

#include "math/GMatrix16.h"
#include "render/GViewpoint.h"

class GCamera;
class GLightSource;
class GModelInstance;
class GSkyBox;
class GHud;
class GGrid;
struct GAnimation;

// What is drawn and how: cameras and the current one, lights, model instances,
// grids, sky box and HUD, the camera path, the scene flag word, the render
// targets and the shadow matrix.
class GScene {
public:
    static GScene& instance();

    GCamera* getCurrentCamera() const;
    void setCurrentCamera(GCamera* camera);

    int addModelInstance(GModelInstance* instance);
    int removeModelInstance(GModelInstance* instance);
    int processRemovals();
    std::vector<GModelInstance*> copyInstances() const;
    int createLights(const std::vector<GVec4f>& positions, const std::vector<GVec4f>& colours);
    void setViewpoints(const std::vector<GViewpoint>& list);

    int animateLight(double time);
    int updateInstances(double time, double frameTime);
    int setAnimationStartTimes(double time);
    static void restartAnimation(GModelInstance* instance, GAnimation* animation);

    // Moves the main camera along the viewpoints; 1 once the path has ended.
    int followPath(double frameTime);

    std::vector<GViewpoint> viewpoints;
    double pathPosition = 0.0;
    unsigned int currentViewpoint = 0;
    unsigned int currentCamera = 0;
    std::vector<GCamera*> cameras;
    std::vector<GLightSource*> lights;
    std::vector<GModelInstance*> instances;
    std::vector<GModelInstance*> removalList;
    GSkyBox* skyBox = nullptr;
    GHud* hud = nullptr;
    std::vector<GGrid*> grids;
    int flags = 0;
    unsigned int shadowFramebuffer = 0, shadowWidth = 0, shadowHeight = 0, shadowDepthTexture = 0,
                 shadowColorTexture = 0;
    unsigned int sceneFramebuffer = 0, sceneColorTexture = 0, sceneDepthTexture = 0;
    unsigned int blurFramebuffer = 0, blurTextureA = 0, blurTextureB = 0, blurWidth = 0, blurHeight = 0;
    GMatrix16 shadowMatrix;
    float lightOrbitScale = 0.0f;

private:
    GScene() = default;
};
