#include "app/FrameDriver.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "app/BenchmarkRun.h"
#include "app/GApplication.h"
#include "app/Input.h"
#include "app/SoftwareRenderer.h"
#include "app/VideoRecorder.h"
#include "app/Startup.h"
#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "platform/GlDebug.h"
#include "platform/GlResources.h"
#include "platform/ScreenCapture.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "sound/GSoundManager.h"

namespace {

struct BlockPlace {
    int viewpoint;
    GVec4f base;
    GVec4f rotation;
};

// Where the block of characters stands from a viewpoint of the flight on.
const BlockPlace BLOCK_PLACES[] = {
    {0, {-70, -148, 215, 1}, {0, 0, 0, 1}},
    {2, {-60, -148, 105, 1}, {0, 1.5707964f, 0, 1}},
    {6, {70, -148, -135, 1}, {0, 1.5707964f, 0, 1}},
    {15, {-60, -148, 105, 1}, {0, 1.5707964f, 0, 1}},
    {21, {-70, -148, 215, 1}, {0, 0, 0, 1}},
};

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

bool saveFrame(const GApplication& app, const std::string& path) {
    const CapturedImage image = captureFramebuffer(app.width, app.height);
    std::string why;
    if (!writePng(image, path, why)) {
        std::cerr << "Error: could not write the screenshot " << path << " (" << why << ")" << std::endl;
        return false;
    }
    std::cout << "saved the last frame to " << path << "\n";
    return true;
}

}  // namespace

FrameDriver::FrameDriver() {
    GScene& scene = GScene::instance();
    instanceList = scene.copyInstances();
    scene.flags = 0;
    scene.flags |= SCENE_DRAW_SKYBOX | SCENE_DRAW_GRIDS;
}

void FrameDriver::placeBlockAsOf(int viewpoint) {
    const BlockPlace* latest = nullptr;
    for (const BlockPlace& place : BLOCK_PLACES) {
        if (place.viewpoint <= viewpoint) latest = &place;
    }
    if (latest != nullptr) putBlock(instanceList, *latest);
}

void FrameDriver::advance(double dt) {
    GScene& scene = GScene::instance();
    // Instances the scene has removed (and deleted) leave this copy too.
    std::erase_if(instanceList, [&](GModelInstance* instance) {
        return std::find(scene.instances.begin(), scene.instances.end(), instance) == scene.instances.end();
    });
    elapsed += dt;
    startTimer += dt;
    // Start the idle characters one after another.
    if (startTimer > CHARACTER_START_INTERVAL) {
        if (nextCharacter < instanceList.size()) {
            GModelInstance* character = instanceList[nextCharacter];
            GAnimationState* state = character->animationState;
            if (state != nullptr && state->currentAnimation == nullptr && !state->animations->empty()) {
                GScene::restartAnimation(character, &state->animations->front());
                if (trace != nullptr) {
                    *trace << "character " << nextCharacter << " starts dancing at " << elapsed << " s" << std::endl;
                }
            }
        }
        startTimer = 0.0;
        nextCharacter += 1;
    }
    // The block of characters jumps to its next place at certain viewpoints.
    const int viewpoint = static_cast<int>(scene.currentViewpoint);
    if (viewpoint != previousViewpoint && moveCharacterBlock(instanceList, viewpoint) && trace != nullptr) {
        *trace << "block moves at viewpoint " << viewpoint << " at " << elapsed << " s" << std::endl;
    }
    previousViewpoint = viewpoint;
    // The opening flight plays once; then only the keyboard and mouse move the camera.
    if (pathActive && scene.followPath(dt) == 1) {
        pathActive = false;
        scene.currentViewpoint = 0;
        scene.pathPosition = 0.0;
    }
}

namespace {

constexpr long RESOURCES_SETTLED_FRAME = 10;

void reportResources(long frame) {
    // Counted with the GL idle: a software renderer holds the memory of the
    // frames it is still drawing, which would make the figures depend on timing.
    glFinish();
    const GlResourceCounts c = countGlResources();
    std::cout << "resources at frame " << frame << ": resident " << c.residentKb << " kB, heap " << c.heapKb
              << " kB, textures " << c.textures
              << ", buffers " << c.buffers << ", framebuffers " << c.framebuffers << ", renderbuffers "
              << c.renderbuffers << ", programs " << c.programs << ", shaders " << c.shaders << "\n"
              << std::flush;
}

}  // namespace

int runProgram(const LaunchOptions& options) {
    BenchmarkRun benchmark;
    if (options.benchmark) {
        std::string why;
        if (!benchmark.open(options.benchmarkCsv, why)) {
            std::cerr << "Error: " << why << std::endl;
            return 1;
        }
    }
    const bool recording = !options.recordPath.empty();
    const std::string ffmpeg = recording ? VideoRecorder::findFfmpeg() : "";
    if (recording && ffmpeg.empty()) {
        std::cerr << "Error: --record needs ffmpeg, which is not installed (apt-get install ffmpeg)" << std::endl;
        return 1;
    }
    QualitySettings quality;
    QualitySettings::byName(options.quality, quality);  // the options accept only known names
    GScene::instance().quality = quality;
    GTextureCache::instance()->anisotropicFiltering = quality.anisotropicFiltering;
    GApplication::instance().debugContext = options.glDebug;
    GApplication::instance().requestedWidth = options.width;
    GApplication::instance().requestedHeight = options.height;
    if (initialize(options.fullscreen) != 0) {
        std::cerr << "Error: start-up failed, the demo cannot run" << std::endl;
        const char* display = std::getenv("DISPLAY");
        if ((options.benchmark || recording) && (display == nullptr || *display == '\0')) {
            std::cerr << "Without a display, run it on a virtual one from the build folder: ../tests/with-xvfb.sh "
                         "./moatlight "
                      << (recording ? "--record FILE.mp4" : "--benchmark [FILE.csv]")
                      << " (a recording also: bash scripts/run.sh --video)" << std::endl;
        }
        return 999;
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (quality.name != "low" && renderer != nullptr && isSoftwareRenderer(renderer)) {
        std::cout << "The GL renderer (" << renderer << ") is a software one: --quality low makes the demo move\n"
                  << std::flush;
    }
    GApplication& app = GApplication::instance();
    GScene& scene = GScene::instance();
    FrameDriver driver;
    if (options.trace) driver.trace = &std::cout;
    if (options.startViewpoint > 0 && static_cast<size_t>(options.startViewpoint) + 1 >= scene.viewpoints.size()) {
        // The last viewpoint ends the flight: a flight can start at any other.
        const size_t count = scene.viewpoints.size();
        std::cerr << "Error: --viewpoint takes "
                  << (count >= 2 ? "0 to " + std::to_string(count - 2) + " (camera.dat holds " + std::to_string(count) +
                                       " viewpoints; the last ends the flight)"
                                 : "only 0 (camera.dat holds no flight)")
                  << ", not " << options.startViewpoint << std::endl;
        app.closeWindow();
        return 2;
    }
    if (options.startViewpoint > 0) {
        // Camera and block where the flight would have brought them; from the
        // start the first frame does both itself.
        scene.currentViewpoint = static_cast<unsigned int>(options.startViewpoint);
        scene.followPath(0.0);
        driver.placeBlockAsOf(static_cast<int>(options.startViewpoint));
    }
    for (const int key : options.pressedKeys) onKey(GLFW_KEY_F1 + key - 1, GLFW_PRESS);
    if (options.benchmark) {
        const long frames = framesOfFlight(scene.viewpoints, static_cast<long>(scene.currentViewpoint), options.fixedStep);
        if (frames < 0) {
            std::cerr << "Error: the opening flight of camera.dat never ends (a viewpoint with speed 0); "
                         "there is nothing to benchmark"
                      << std::endl;
            app.closeWindow();
            return 1;
        }
        benchmark.start(frames, {quality.name, app.width, app.height, options.fixedStep, renderer ? renderer : "?"});
    }
    VideoRecorder recorder;
    if (recording) {
        std::string why;
        if (!recorder.start(ffmpeg, options.recordPath, app.width, app.height, 1.0 / options.fixedStep, why)) {
            std::cerr << "Error: " << why << std::endl;
            app.closeWindow();
            return 1;
        }
    }
    // A fixed step replaces the clock for recordings: the demo's time is then the
    // frame count times the step from 0, and so are the light, the water and the
    // dances, so the same arguments give the same frames on every run.
    const bool fixedStep = options.fixedStep > 0.0;
    double lastTime = fixedStep ? 0.0 : glfwGetTime();
    if (fixedStep) scene.setAnimationStartTimes(0.0);
    long framesDrawn = 0;
    bool screenshotWritten = true;
    while (!app.quitRequested()) {
        const double t = fixedStep ? static_cast<double>(framesDrawn + 1) * options.fixedStep : glfwGetTime();
        const double dt = t - lastTime;
        driver.advance(dt);
        lastTime = t;
        ++framesDrawn;
        const bool lastFrame = options.frameLimit > 0 && framesDrawn >= options.frameLimit;
        const bool saveLast = lastFrame && !options.screenshotPath.empty();
        if (saveLast || recording) {
            // Read the finished frame from the back buffer, just before its swap.
            app.beforeSwap = [&, saveLast] {
                if (recording) recorder.addFrame();
                if (saveLast && !saveFrame(app, options.screenshotPath)) screenshotWritten = false;
            };
        }
        app.update(t, dt);
        app.render(t, dt);
        if (options.benchmark) benchmark.frameEnded(framesDrawn, t);
        // A benchmark and a recording end with the flight.
        if ((options.benchmark || recording) && !driver.pathActive) break;
        // After the first frames every lazily made target and buffer exists; from
        // then on the figures should stay where they are.
        if (options.reportResources && (framesDrawn == RESOURCES_SETTLED_FRAME || framesDrawn % 100 == 0))
            reportResources(framesDrawn);
        if (lastFrame) break;
    }
    if (options.reportResources) reportResources(framesDrawn);
    bool written = (!options.benchmark || benchmark.finish()) && screenshotWritten;
    if (recording) {
        std::string why;
        if (recorder.finish(why)) {
            std::cout << "recorded " << recorder.frames() << " frames to " << options.recordPath << "\n" << std::flush;
        } else {
            std::cerr << "Error: the video " << options.recordPath << " was not written: " << why << std::endl;
            written = false;
        }
    }
    if (options.reportCamera && !scene.cameras.empty()) {
        const GVec4f p = scene.cameras.front()->getPosition();
        const GVec4f r = scene.cameras.front()->getRotation();
        std::cout << "camera at " << p.x << " " << p.y << " " << p.z << " turned " << r.x << " " << r.y << " "
                  << r.z << "\n";
    }
    if (options.glDebug) {
        std::cerr << "GL debug: " << gldebug::errorCount() << " errors in " << framesDrawn << " frames ("
                  << gldebug::messageCount() << " messages in all)" << std::endl;
    }
    GSoundManager::instance()->shutdown();
    app.closeWindow();
    return written ? 0 : 1;
}
