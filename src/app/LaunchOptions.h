#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Options beyond the fixed demo, for users and tests. No arguments gives
// exactly the fullscreen demo that runs until Escape.
struct LaunchOptions {
    enum class Action { Run, Help, Version, ListOptions, Invalid };

    Action action = Action::Run;
    bool fullscreen = true;
    int width = 1280, height = 1024;  // --size: the window, or the monitor's mode when fullscreen
    long frameLimit = 0;         // 0: run until Escape
    std::string screenshotPath;  // PNG of the last frame drawn, when set
    bool reportCamera = false;   // print the main camera's pose when the demo ends
    long startViewpoint = 0;     // the opening flight starts at this viewpoint
    double fixedStep = 0.0;      // seconds per frame instead of the clock; 0: the clock
    bool trace = false;          // print the scripted events (characters starting, block moves)
    bool glDebug = false;        // a debug context; GL errors are shown and counted
    bool reportResources = false;  // memory and GL objects after the first frames and at the end
    std::string quality = "high";  // low, medium or high: sizes of the off-screen images, filtering
    bool benchmark = false;        // play the opening flight at a fixed step, then print its figures
    std::string benchmarkCsv;      // one row per frame of the benchmark, when set
    std::string benchmarkJson;     // the benchmark's summary as JSON, when set
    std::string flightPath;        // --flight: the viewpoints a benchmark or recording flies, when named
    double warmupSeconds = -1.0;   // --warmup: frames drawn before a benchmark counts; -1: WARMUP_FRAMES
    bool quiet = false;            // --quiet: standard output holds only the benchmark's summary
    bool vsync = false;            // --vsync: each swap waits for the display's refresh
    long fpsCap = 0;               // --fps N: at most N frames a second; 0: as fast as it goes
    bool offscreen = false;        // --offscreen: no window and no display, the frames drawn into an image
    std::string recordPath;        // a video of the opening flight through ffmpeg, when set
    std::vector<int> pressedKeys;  // function keys (1 = F1) pressed once before the first frame
    std::string dataFolder;        // --data: the folder that holds Data and camera.dat, when named
    std::string error;    // why the arguments were not accepted

    // The step of a benchmark or a recording when --step does not give one.
    static constexpr double BENCHMARK_STEP = 1.0 / 30.0;

    // The frames a benchmark draws before it counts when --warmup does not say.
    static constexpr long WARMUP_FRAMES = 5;
    static constexpr int LONGEST_WARMUP_SECONDS = 600;
    static constexpr long HIGHEST_FPS_CAP = 1000;

    // Sizes --size accepts on each side.
    static constexpr int SMALLEST_SIDE = 64, LARGEST_SIDE = 16384;

    static LaunchOptions parse(const std::vector<std::string>& args);
};

void printUsage(std::ostream& out);
// The keys, as the README's key table lists them (the end of printUsage).
void printKeys(std::ostream& out);
// Every option, a line each: its name and "value" or "flag" (for scripts that
// pass the demo's options on, such as scripts/run.sh).
void printOptionTable(std::ostream& out);
