#include "app/Program.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>


#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <iostream>
#include <streambuf>

#include "app/DemoFolders.h"
#include "app/DisplayLoss.h"
#include "app/FrameDriver.h"
#include "app/FramePacer.h"
#include "app/GApplication.h"
#include "app/Input.h"
#include "app/RunOutputs.h"
#include "app/SoftwareRenderer.h"
#include "app/Startup.h"
#include "app/panel/LookFile.h"
#include "models/GModelLoader.h"
#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "platform/Console.h"
#include "platform/GlDebug.h"
#include "platform/GlResources.h"
#include "platform/PathUtil.h"
#include "platform/StopSignals.h"
#include "render/GScene.h"
#include "sound/GSoundManager.h"

namespace {

constexpr long RESOURCES_SETTLED_FRAME = 10;

void reportResources(long frame) {
    // Counted with the GL idle: a software renderer holds the memory of the
    // frames it is still drawing, which would make the figures depend on timing.
    glFinish();
    const GlResourceCounts c = countGlResources();
    std::cout << "resources at frame " << frame << ": resident " << c.residentKb << " kB, heap " << c.heapKb
              << " kB, textures " << c.textures << ", buffers " << c.buffers << ", framebuffers " << c.framebuffers
              << ", renderbuffers " << c.renderbuffers << ", programs " << c.programs << ", shaders " << c.shaders
              << "\n"
              << std::flush;
}

// The preset, then the window, the GL and every file of the scene. 0, or the exit code.
int startDemo(const LaunchOptions& options, const QualitySettings& quality) {
    GScene::instance().quality = quality;
    // The look the control panel saved, where there is one.
    const DemoFolders& folders = runningFolders();
    std::vector<std::string> warnings;
    if (!folders.lookSettings.empty())
        readLookFile(folders.lookSettings, folders.shown(folders.lookSettings), GScene::instance().look, warnings);
    for (const std::string& warning : warnings) std::cerr << warning << std::endl;
    GTextureCache::instance()->anisotropicFiltering = quality.anisotropicFiltering;
    GApplication& app = GApplication::instance();
    app.debugContext = options.glDebug;
    app.requestedWidth = options.width;
    app.requestedHeight = options.height;
    app.offscreenRequested = options.offscreen;
    if (initialize(options.fullscreen && !options.offscreen) != 0) {
        GModelLoader::instance()->releaseStartedImports();
        std::cerr << "Error: start-up failed, the demo cannot run" << std::endl;
        if (const std::string advice = missingDisplayAdvice(); !advice.empty() && !options.offscreen)
            std::cerr << advice << std::endl;
        return 999;
    }
    return 0;
}

std::string rendererName(const QualitySettings& quality) {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) return "?";
    if (quality.name != "low" && isSoftwareRenderer(renderer)) {
        // A hint, not one of the start-up lines: on standard error.
        std::cerr << "The GL renderer (" << renderer << ") is a software one: --quality low makes the demo move"
                  << std::endl;
    }
    return renderer;
}

// Camera and block where the flight would have brought them (from the start
// the first frame does both itself). 0, or 2 for a viewpoint the flight lacks.
int placeStart(const LaunchOptions& options, FrameDriver& driver) {
    GScene& scene = GScene::instance();
    if (options.startViewpoint <= 0) return 0;
    if (static_cast<size_t>(options.startViewpoint) + 1 >= scene.viewpoints.size()) {
        // The last viewpoint ends the flight: a flight can start at any other.
        const size_t count = scene.viewpoints.size();
        std::cerr << "Error: --viewpoint takes "
                  << (count >= 2 ? "0 to " + std::to_string(count - 2) + " (camera.dat holds " + std::to_string(count) +
                                       " viewpoints; the last ends the flight)"
                                 : "only 0 (camera.dat holds no flight)")
                  << ", not " << options.startViewpoint << std::endl;
        return 2;
    }
    scene.currentViewpoint = static_cast<unsigned int>(options.startViewpoint);
    scene.followPath(0.0);
    driver.placeBlockAsOf(static_cast<int>(options.startViewpoint));
    return 0;
}

// Frames a benchmark draws before it counts, at the flight's first pose with
// the demo's time standing at 0: the driver compiles its programs and the
// lazily made targets and caches are filled. Still part of the start-up.
BenchmarkWarmup warmUp(const LaunchOptions& options, FrameDriver& driver) {
    BenchmarkWarmup warmup;
    if (!options.benchmark) return warmup;
    GApplication& app = GApplication::instance();
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    const auto done = [&] {
        return options.warmupSeconds >= 0.0 ? elapsed() >= options.warmupSeconds
                                            : warmup.frames >= LaunchOptions::WARMUP_FRAMES;
    };
    while (!done() && !app.quitRequested()) {
        driver.advance(0.0);
        app.update(0.0, 0.0);
        app.render(0.0, 0.0);
        ++warmup.frames;
    }
    warmup.seconds = elapsed();
    return warmup;
}

// --quiet: standard output holds only the benchmark's summary; whatever else
// the run says there goes nowhere until the run ends.
class QuietStandardOutput {
public:
    explicit QuietStandardOutput(bool quiet) : summary(std::cout.rdbuf()) {
        if (quiet) std::cout.rdbuf(&nowhere);
    }
    ~QuietStandardOutput() { std::cout.rdbuf(summary.rdbuf()); }
    QuietStandardOutput(const QuietStandardOutput&) = delete;
    QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;
    std::ostream summary;

private:
    struct Nowhere : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
    } nowhere;
};

// One frame after another until Escape, a stop signal, the flight's end for a
// benchmark or recording, or the frame limit. Returns the frames drawn.
long runFrames(const LaunchOptions& options, FrameDriver& driver, RunOutputs& outputs) {
    GApplication& app = GApplication::instance();
    // A fixed step replaces the clock for recordings: the demo's time is then the
    // frame count times the step from 0, and so are the light, the water and the
    // dances, so the same arguments give the same frames on every run.
    const bool fixedStep = options.fixedStep > 0.0;
    double lastTime = fixedStep ? 0.0 : app.clockSeconds();
    if (fixedStep) GScene::instance().setAnimationStartTimes(0.0);
    long framesDrawn = 0;
    FramePacer pacer(options.fpsCap);
    while (!app.quitRequested() && stopSignal() == 0) {
        const double t = fixedStep ? static_cast<double>(framesDrawn + 1) * options.fixedStep : app.clockSeconds();
        const double dt = t - lastTime;
        driver.advance(dt);
        lastTime = t;
        ++framesDrawn;
        const bool lastFrame = options.frameLimit > 0 && framesDrawn >= options.frameLimit;
        outputs.beforeFrame(lastFrame);
        app.update(t, dt);
        app.render(t, dt);
        if (!outputs.frameEnded(app, framesDrawn, t, driver.flightHeldLastFrame)) break;
        if (outputs.endWithFlight() && !driver.pathActive) break;
        // After the first frames every lazily made target and buffer exists; from
        // then on the figures should stay where they are.
        if (options.reportResources && (framesDrawn == RESOURCES_SETTLED_FRAME || framesDrawn % 100 == 0))
            reportResources(framesDrawn);
        if (lastFrame) break;
        pacer.frameEnded();
    }
    return framesDrawn;
}

void printEndReports(const LaunchOptions& options, long framesDrawn) {
    GScene& scene = GScene::instance();
    if (options.reportResources) reportResources(framesDrawn);
    if (options.reportCamera && !scene.cameras.empty()) {
        const GVec4f p = scene.cameras.front()->getPosition();
        const GVec4f r = scene.cameras.front()->getRotation();
        std::cout << "camera at " << p.x << " " << p.y << " " << p.z << " turned " << r.x << " " << r.y << " " << r.z
                  << "\n";
    }
    if (options.glDebug) {
        std::cerr << "GL debug: " << gldebug::errorCount() << " errors in " << framesDrawn << " frames ("
                  << gldebug::messageCount() << " messages in all)" << std::endl;
    }
}

// Finds the data folder and makes it the working folder; the names given for
// what the run writes are made whole paths first, so that they still mean the
// folder the demo was started in. 0, or 2 after saying where it looked.
int enterDataFolder(LaunchOptions& options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string started = textOf(fs::weakly_canonical(fs::current_path(ec), ec));
    std::string named = options.dataFolder;
    if (const char* environment = std::getenv("MOATLIGHT_DATA"); named.empty() && environment != nullptr)
        named = environment;
    std::vector<std::string> lookedIn;
    const std::string data = findDataFolder(named, defaultDataCandidates(), lookedIn);
    if (data.empty()) {
        std::string folders;
        for (const std::string& folder : lookedIn) folders += (folders.empty() ? "" : ", ") + folder;
        std::cerr << "Error: no Data folder in " << folders
                  << "; name the folder that holds Data and camera.dat with --data DIR or MOATLIGHT_DATA=DIR"
                  << std::endl;
        return 2;
    }
    if (data != started) {
        for (std::string* path : {&options.screenshotPath, &options.benchmarkCsv, &options.benchmarkJson,
                                  &options.recordPath, &options.flightPath}) {
            if (!path->empty()) *path = textOf(pathFromText(started) / pathFromText(*path));
        }
        std::error_code moved;
        fs::current_path(pathFromText(data), moved);
        if (moved) {
            std::cerr << "Error: cannot work in the data folder " << data << " (" << moved.message() << ")"
                      << std::endl;
            return 2;
        }
        std::cout << "Reading the demo's data from " << data << "\n" << std::flush;
    }
    const bool installed = isInstalledDataFolder(data);
    DemoFolders folders = foldersFor(data, started, userDataHome(), installed);
    folders.levelCache = levelCacheFor(data, installed, userCacheHome());
    // A benchmark flies the demo's own flight, so that two users' figures
    // compare; --flight names another for a benchmark or a recording.
    if (!options.flightPath.empty()) {
        folders.viewpointsRead = options.flightPath;
    } else if (options.benchmark) {
        folders.viewpointsRead = folders.ownFlight;
    }
    useDemoFolders(folders);
    GTextureCache::instance()->levelCache = folders.levelCache;
    return 0;
}

int endDemo(int exitCode) {
    GSoundManager::instance()->shutdown();
    GApplication::instance().closeWindow();
    return exitCode;
}

}  // namespace

int runProgram(const LaunchOptions& launch) {
    installStopSignals();
    watchForDisplayLoss();
    LaunchOptions options = launch;
    QuietStandardOutput standardOutput(options.quiet);
    // A run that ends by itself is watched by nobody: a box would wait for ever.
    setErrorBoxesShown(options.frameLimit == 0 && !options.benchmark && options.recordPath.empty());
    if (const int missing = enterDataFolder(options); missing != 0) return missing;
    RunOutputs outputs(options);
    outputs.sendSummaryTo(standardOutput.summary);
    if (const int refused = outputs.prepare(); refused != 0) return refused;
    QualitySettings quality;
    QualitySettings::byName(options.quality, quality);  // the options accept only known names
    if (const int failed = startDemo(options, quality); failed != 0) return failed;
    // The demo is made to run uncapped; --vsync waits for the display instead.
    if (options.vsync && !GApplication::instance().isOffscreen()) glfwSwapInterval(1);
    FrameDriver driver(quality.antiAliasing);
    if (options.trace) driver.trace = &std::cout;
    if (const int invalid = placeStart(options, driver); invalid != 0) return endDemo(invalid);
    for (const int key : options.pressedKeys) onKey(GLFW_KEY_F1 + key - 1, GLFW_PRESS);
    GScene::instance().prepareFirstFrame(GApplication::instance().flags, 0.0);
    const BenchmarkWarmup warmup = warmUp(options, driver);
    if (!outputs.start(GApplication::instance(), quality.name, rendererName(quality), warmup)) return endDemo(1);
    // From the first frame on, a stop signal ends the run with what it made,
    // and so does the display going away.
    stopSignalsReachTheLoop();
    whenDisplayIsLost([&outputs] { outputs.finish(false); });
    GApplication& app = GApplication::instance();
    app.capture = &outputs;
    app.panel.flight = &driver;
    if (options.trace) app.panel.trace = &std::cout;
    const long framesDrawn = runFrames(options, driver, outputs);
    app.capture = nullptr;
    app.panel.flight = nullptr;
    whenDisplayIsLost({});  // what follows writes the files itself
    const bool written = outputs.finish();
    printEndReports(options, framesDrawn);
    if (!written) return endDemo(1);
    return endDemo(stopSignal() != 0 ? 128 + stopSignal() : 0);
}
