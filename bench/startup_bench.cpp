// Start-up to the first finished frame, the way the demo does it, split into
// its phases, with the process's CPU time and peak memory. Run from the build
// folder on a display (bench/run.sh starts a private Xvfb); each run is a
// fresh process, so the peak is the demo's own.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "app/FrameDriver.h"
#include "app/GApplication.h"
#include "app/Startup.h"
#include "objects/GTextureCache.h"
#include "platform/HugePages.h"
#include "render/GScene.h"
#include "render/QualitySettings.h"

namespace {
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    restartWithHugePages(argv);  // as the demo starts
    const auto start = std::chrono::steady_clock::now();
    // The preset, as --quality gives it to the demo: high unless named.
    QualitySettings quality;
    if (!QualitySettings::byName(argc > 1 ? argv[1] : "high", quality)) {
        std::fprintf(stderr, "usage: startup_bench [low|medium|high]\n");
        return 2;
    }
    GScene::instance().quality = quality;
    GTextureCache::instance()->anisotropicFiltering = quality.anisotropicFiltering;
    std::ostringstream silence;
    std::streambuf* console = std::cout.rdbuf(silence.rdbuf());  // start-up messages are not figures
    StartupPhases phases;
    const int started = initialize(false, &phases);
    if (started != 0) {
        std::cout.rdbuf(console);
        return 1;
    }
    GApplication& app = GApplication::instance();
    FrameDriver driver(GScene::instance().quality.antiAliasing);
    const auto programsStart = std::chrono::steady_clock::now();
    GScene::instance().prepareFirstFrame(app.flags, 0.0);
    const auto frameStart = std::chrono::steady_clock::now();
    const double programs = std::chrono::duration<double>(frameStart - programsStart).count();
    driver.advance(0.0);
    app.update(0.0, 0.0);
    app.render(0.0, 0.0);
    glFinish();
    std::cout.rdbuf(console);
    const auto end = std::chrono::steady_clock::now();
    const double firstFrame = std::chrono::duration<double>(end - frameStart).count();
    const double total = std::chrono::duration<double>(end - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("start-up phase (%s)          seconds\n", quality.name.c_str());
    std::printf("  window and GL                %7.3f\n", phases.window);
    std::printf("  sound and music (beside it)  %7.3f\n", phases.sound);
    std::printf("  data (models, textures)      %7.3f\n", phases.data);
    std::printf("  effects                      %7.3f\n", phases.effects);
    std::printf("  render targets               %7.3f\n", phases.targets);
    std::printf("  programs (a frame unseen)    %7.3f\n", programs);
    std::printf("  first frame                  %7.3f\n", firstFrame);
    std::printf("start-up to the first frame: %.2f s wall, %.2f s CPU; peak memory %.0f MB\n", total, cpuSeconds(),
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    app.closeWindow();
    return 0;
}
