/*
 * Writes what a run leaves behind: a benchmark's figures, a PNG of the last frame and a video made
 * through ffmpeg. The run calls prepare before there is a window, so that bad paths and endless
 * flights are refused early, then start once the GL is up and the warm-up is over. During the loop
 * captureFinishedFrame takes the pixels and frameEnded the figures. A failed recording or
 * screenshot is remembered in a flag rather than thrown, and finish turns these flags into the
 * result behind the exit code.
 */
#include "app/RunOutputs.h"

#include <GLFW/glfw3.h>

#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>

#include "app/DemoFolders.h"
#include "app/GApplication.h"
#include "platform/PathUtil.h"
#include "platform/RegularFiles.h"
#include "platform/ScreenCapture.h"
#include "platform/StopSignals.h"
#include "render/GScene.h"
#include "platform/WholeFile.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"

namespace {

bool saveFrame(const GApplication& app, const std::string& path) {
    const CapturedImage image = captureFramebuffer(app.width, app.height);
    std::string why;
    if (!writePictureFile(image, path, why)) {
        std::cerr << "Error: could not write the screenshot " << path << " (" << why << ")" << std::endl;
        return false;
    }
    std::cout << "saved the last frame to " << path << "\n";
    return true;
}

}  // namespace

// The paths in the options must be whole by now: runProgram enters the data folder first, which
// changes the working folder.
RunOutputs::RunOutputs(const LaunchOptions& launch) : options(launch), recording(!launch.recordPath.empty()) {}

namespace {

// The classic locale keeps the decimal point whatever the user's locale is. The stream's default
// six digits turn a step of 1/30 into "0.0333333 s".
std::string seconds(double step) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << step << " s";
    return text.str();
}

// Why a flight of that many frames cannot be played to its end, or empty.
// The flight's file as messages name it.
std::string flightShown() {
    const DemoFolders& folders = runningFolders();
    return folders.shown(folders.viewpointsRead);
}

// The two named counts are markers, not real lengths, so they must be ruled out before a count is
// used as a number of frames. Any other count gives an empty string, which callers read as no
// problem.
std::string flightProblem(long frames, double step) {
    if (frames == FLIGHT_NEVER_ENDS) {
        return "the opening flight of " + flightShown() + " never ends (a viewpoint with speed 0, or a step of " +
               seconds(step) + " too small to move along the path); there is nothing to play through";
    }
    if (frames == FLIGHT_TOO_LONG) {
        return "the opening flight of " + flightShown() + " would take more than " +
               std::to_string(MAX_FLIGHT_FRAMES) + " frames at a step of " + seconds(step) + "; take a larger --step";
    }
    return {};
}

}  // namespace

// Returns 0, or the process's exit code: 1 for an output that cannot be made, 2 for a flight that
// cannot be used. It needs the running folders to be set already.
int RunOutputs::prepare() {
    std::string why;
    if (options.benchmark && !benchmark.open(options.benchmarkCsv, options.benchmarkJson, why)) {
        std::cerr << "Error: " << why << std::endl;
        return 1;
    }
    // The path was copied into viewpointsRead when the folders were set; checking it here comes
    // before loadViewpoints opens it below.
    if (!options.flightPath.empty()) {
        if (const std::string problem = regularFileProblem(runningFolders().viewpointsRead); !problem.empty()) {
            std::cerr << "Error: cannot read the flight " << options.flightPath << " (" << problem << ")" << std::endl;
            return 2;
        }
    }
    if (!options.screenshotPath.empty() && !canWriteFile(options.screenshotPath, why)) {
        std::cerr << "Error: cannot write the screenshot " << options.screenshotPath << " (" << why << ")" << std::endl;
        return 1;
    }
    if (endWithFlight()) {
        // The flight the run will play, read now without its warnings (the
        // scene set-up gives them): a flight that cannot end is said before
        // the window opens.
        std::ostringstream quiet;
        const long frames = framesOfFlight(loadViewpoints(runningFolders().viewpointsRead, quiet), options.startViewpoint, options.fixedStep);
        if (const std::string problem = flightProblem(frames, options.fixedStep); !problem.empty()) {
            std::cerr << "Error: " << problem << std::endl;
            return 2;
        }
    }
    if (!recording) return 0;
    // The path found is kept in the member, since start launches the recorder with it later.
    ffmpeg = VideoRecorder::findFfmpeg();
    if (ffmpeg.empty()) {
        std::cerr << "Error: --record needs ffmpeg, which is not installed (" << VideoRecorder::INSTALL_HINT << ")"
                  << std::endl;
        return 1;
    }
    if (!VideoRecorder::canRecordInto(options.recordPath, why)) {
        std::cerr << "Error: cannot write the video " << options.recordPath << " (" << why << ")" << std::endl;
        return 1;
    }
    return 0;
}

bool RunOutputs::start(GApplication& app, const std::string& quality, const std::string& renderer,
                       const BenchmarkWarmup& warmup) {
    GScene& scene = GScene::instance();
    if (options.benchmark) {
        // Counted again from the viewpoints the scene really holds and the one it stands at,
        // because the benchmark is given this count as its expected length.
        const long frames =
            framesOfFlight(scene.viewpoints, static_cast<long>(scene.currentViewpoint), options.fixedStep);
        if (const std::string problem = flightProblem(frames, options.fixedStep); !problem.empty()) {
            std::cerr << "Error: " << problem << std::endl;
            return false;
        }
        const auto from = static_cast<long>(scene.currentViewpoint);
        benchmark.start(frames, {.quality = quality,
                                 .width = app.width,
                                 .height = app.height,
                                 .step = options.fixedStep,
                                 .flight = {.file = textOf(pathFromText(runningFolders().viewpointsRead).filename()),
                                            .fromViewpoint = from,
                                            .fingerprint = flightFingerprint(scene.viewpoints, from)},
                                 .warmup = warmup,
                                 .renderer = renderer,
                                 .resized = {},
                                 .changes = {}});
    }
    std::string why;
    // The video's rate is the inverse of the step, so it plays at the demo's own speed: a step of
    // 1/30 gives 30 frames a second. The step must be above 0 here.
    if (recording && !recorder.start(ffmpeg, options.recordPath, app.width, app.height, 1.0 / options.fixedStep, why)) {
        std::cerr << "Error: " << why << std::endl;
        return false;
    }
    return true;
}

// The frame goes to the video before the screenshot, and a failed recording does not keep the
// screenshot from being saved.
void RunOutputs::captureFinishedFrame(GApplication& app) {
    if (recording && !recordingFailed) {
        // While ffmpeg is busy the window still answers: Escape or a signal ends the wait.
        const auto keepWaiting = [&app] {
            app.pollEvents();
            return !app.quitRequested() && stopSignal() == 0;
        };
        std::string why;
        if (!recorder.addFrame(app.width, app.height, keepWaiting, why)) {
            recordingFailed = true;
            // The frame that failed is not among those counted, hence the one added: after 41
            // recorded frames the message names frame 42.
            std::cerr << "Error: the recording " << options.recordPath << " stopped at frame "
                      << recorder.frames() + 1 << " (" << why << "); no video is written" << std::endl;
        }
    }
    if (lastFrameUnderWay && !options.screenshotPath.empty() && !saveFrame(app, options.screenshotPath)) {
        screenshotWritten = false;
    }
}

// Size and quality are read anew for each frame, as those given to start describe only the
// beginning. Returning false makes runFrames leave its loop, so a broken recording ends the run.
bool RunOutputs::frameEnded(GApplication& app, long frame, double demoTime, bool flightHeld) {
    if (options.benchmark) {
        benchmark.frameEnded(frame, demoTime,
                             {.width = app.width,
                              .height = app.height,
                              .quality = GScene::instance().quality.name,
                              .flightHeld = flightHeld});
    }
    return !recordingFailed;
}

bool RunOutputs::finish(bool glAvailable) {
    if (const int signal = stopSignal(); signal != 0 && endWithFlight()) {
        std::cerr << "Stopped by SIG" << stopSignalName(signal) << " before the flight's end: what was "
                  << (recording ? "recorded" : "measured") << " so far is kept" << std::endl;
    }
    if (!glAvailable && endWithFlight()) {
        std::cerr << "The display went away before the flight's end: what was "
                  << (recording ? "recorded" : "measured") << " so far is kept" << std::endl;
    }
    // The benchmark's finish stands before screenshotWritten on purpose: the other way round, a
    // failed screenshot would skip it and the benchmark would never be finished.
    bool written = (!options.benchmark || benchmark.finish(glAvailable)) && screenshotWritten;
    if (!recording) return written;
    std::string why;
    if (recorder.finish(why)) {
        std::cout << "recorded " << recorder.frames() << " frames to " << options.recordPath << "\n" << std::flush;
    } else {
        // A recording that broke off was already reported by captureFinishedFrame; only a failure
        // at the very end still needs a message. Both make the result false.
        if (!recordingFailed) {
            std::cerr << "Error: the video " << options.recordPath << " was not written: " << why << std::endl;
        }
        written = false;
    }
    return written;
}
