#pragma once

#include <array>
#include <optional>
#include <vector>

#include "math/GMatrix16.h"
#include "render/GViewpoint.h"
#include "render/LightOrbit.h"
#include "render/LookSettings.h"
#include "render/QualitySettings.h"
#include "render/RenderTarget.h"
#include "render/ShadowRegion.h"

class GCamera;
class GLightSource;
class GModelInstance;
class GSkyBox;
class GHud;
class GGrid;
class GWaterGrid;
struct GAnimation;

// What every pass of a frame is handed: the application's flag word and the
// demo's clock.
// What a frame's passes did, as they report it: the frame returns it.
struct FrameStatistics {
    int waterImages = 0;     // how many water images the water passes drew
    TexelRect shadowRegion;  // the texels of the light's depth map the shadow pass cleared and drew
};

struct FrameContext {
    int appFlags = 0;
    double time = 0.0;
    double frameTime = 0.0;
    // The frame drawn before the first one shown, into one pixel of each
    // target (GScene::prepareFirstFrame).
    bool unseen = false;
};

// Where a pass draws the scene's objects from: the camera, the plane that
// clips them (none when unset) and the pass bits of the flag word that every
// drawable receives.
struct PassView {
    GCamera* camera = nullptr;
    std::optional<std::array<float, 4>> clipPlane;  // kept where a·x + b·y + c·z + d >= 0
    int passFlags = 0;
};

// What is drawn and how: cameras and the current one, lights, model instances,
// grids, sky box and HUD, the camera path, the scene flag word, the render
// targets and the shadow matrix.
class GpuPassTimer;

class GScene {
public:
    static GScene& instance();

    GCamera* getCurrentCamera() const;
    void setCurrentCamera(GCamera* camera);

    int addModelInstance(GModelInstance* instance);
    // 2 for a null grid; a water surface gets its reflection camera.
    int addGrid(GGrid* grid);
    // The level of the first water surface (the moat's), along which the land
    // is wet; NO_SHORE without one.
    float shoreLevel() const;
    static constexpr float NO_SHORE = -1.0e5f;
    int removeModelInstance(GModelInstance* instance);
    int processRemovals();
    std::vector<GModelInstance*> copyInstances() const;
    int createLights(const std::vector<GVec4f>& positions, const std::vector<GVec4f>& colours);
    void setViewpoints(const std::vector<GViewpoint>& list);

    int animateLight(double time);
    int updateInstances(double time, double frameTime);
    int setAnimationStartTimes(double time);
    // Plays the animation from its first step: from startTime when given,
    // otherwise from the instance's next animate call.
    static void restartAnimation(GModelInstance* instance, GAnimation* animation,
                                 std::optional<double> startTime = std::nullopt);

    // Moves the main camera along the viewpoints; 1 once the path has ended.
    int followPath(double frameTime);

    // One frame: the passes of the frame's pass table (render/FramePassTable.h)
    // in order, each timed: shadow map, water images, scene image, blur, and
    // the final picture onto the window.
    FrameStatistics render(int flags, double time, double frameTime);
    // Every pass of a frame drawn into one pixel of each target, before the
    // first frame is shown: the GL makes each program for its state at its
    // first draw (on a software GL that took several times a frame), and here
    // that costs almost no pixels. Images drawn in turns over frames (the low
    // preset's) are drawn whole, so that the first frame draws only its turn;
    // the others are drawn again by every frame.
    void prepareFirstFrame(int flags, double time);

    // The passes. The shadow pass returns 1 when there is no light with a
    // shadow camera and draws nothing.
    int shadowPass(const FrameContext& frame, FrameStatistics& statistics);
    int waterPasses(const FrameContext& frame, FrameStatistics& statistics);
    int sceneImagePass(const FrameContext& frame, FrameStatistics& statistics);
    int blurPass(const FrameContext& frame, FrameStatistics& statistics);
    int bloomPass(const FrameContext& frame, FrameStatistics& statistics);
    int refractionPass(GWaterGrid* water, const FrameContext& frame);
    int reflectionPass(GWaterGrid* water, const FrameContext& frame);

    // The passes' targets, each made by the pass that owns it: 0 when
    // complete, 1 (with a message) when not.
    int createShadowTarget();
    int createWaterTargets();  // each water surface's images
    int createSceneTarget();
    int createBlurTarget();
    int createFinalTarget();
    // Every pass's targets, in frame order.
    int createRenderTargets();

    // Sky box, instances, debug shapes and grids as seen from view: its camera
    // and clip plane are the current ones for the call only.
    int drawObjects(const PassView& view, const FrameContext& frame);
    // The same for the current camera and clip plane.
    int renderObjects(int flags, double time, double frameTime);
    int blur(unsigned int source);
    int bloom(unsigned int sceneImage, unsigned int blurredImage);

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
    // The light's depth map (depth only).
    RenderTarget shadowTarget;
    // The scene image: colour with its mip chain, and depth.
    RenderTarget sceneTarget;
    // The blurred highlights: a pair of colour images the blur goes back and forth between.
    RenderTarget blurTarget;
    // Where the scene image is smaller than the window, the final picture is
    // composed at its size here and stretched onto the window by one blit;
    // otherwise it is drawn onto the window and this stays empty.
    RenderTarget finalTarget;
    GMatrix16 shadowMatrix;
    // The fine grain every textured surface shows close up (where the quality
    // asks for it); -1: a file that cannot be read.
    int detailTexture = -1;
    float lightOrbitScale = 0.0f;
    // Where on its orbit the light is at a time (the control panel steers it).
    LightOrbit lightOrbit;
    // The effects' parameters the picture was tuned with; the panel changes them.
    LookSettings look;
    // The application's flag word, whose effect recompilation request the next
    // object pass carries out and clears; set when the window opens.
    int* applicationFlags = nullptr;
    // Times each pass of render when set (the application's timer).
    GpuPassTimer* passTimer = nullptr;
    // Sizes of the off-screen images and texture filtering; start-up sets it
    // before the targets exist, recreateRenderTargets applies a change later.
    QualitySettings quality;
    unsigned long waterFrame = 0;     // counts water passes: the age of each water image
    unsigned long shadowFrame = 0;    // counts shadow passes, for a map drawn every other frame
    bool shadowMapFilled = false;     // cleared when the targets are made again
    // Releases every pass's render targets and makes them again at the sizes
    // of `quality`; also sets the textures' filtering. Returns 1 when a
    // framebuffer is incomplete, otherwise 0.
    int recreateRenderTargets();
    // Another preset while the demo runs: everything it sizes made again (the
    // render targets, each water surface's images, the sky's faces) and the
    // anti-aliasing switch set as the preset starts it, so that the frames
    // that follow are those of a run started with it. The caller
    // draws the images the preset draws in turns whole again
    // (prepareFirstFrame). Returns 1 when a framebuffer is incomplete.
    int usePreset(const QualitySettings& chosen);

    // The plane the current pass clips the instances at (the water passes keep
    // what lies under or over the water): kept where a·x + b·y + c·z + d >= 0.
    void setClipPlane(bool on, float a, float b, float c, float d);
    // Whether a world-space sphere may show in the current pass: inside the
    // current camera's view (unless culling is off) and not wholly clipped away.
    bool mayShow(const GVec4f& center, float radius) const;

    // The window the frame ends on: the application calls this when its
    // window opens and whenever the framebuffer's size changes. At a new size
    // the targets, once they exist, are made again. Returns 1 when a
    // framebuffer is incomplete, otherwise 0.
    int resize(int width, int height);

private:
    int windowWidth = 0, windowHeight = 0;
    // The texels of the light's map that the views of a frame seen from view can read.
    TexelRect sampledShadowTexels(GCamera& view, const GMatrix16& lightViewProjection);
    // Puts the water's reflection camera where the mirror image of camera is.
    void aimReflectionCamera(GWaterGrid& water, GCamera& camera);
    bool clipPlaneOn = false;
    float clipPlane[4] = {0, 1, 0, 0};
    GScene() = default;
};
