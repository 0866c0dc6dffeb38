#pragma once

#include <string>

#include "app/BenchmarkRun.h"
#include "app/FrameCapture.h"
#include "app/LaunchOptions.h"
#include "app/VideoRecorder.h"

class GApplication;

// What a run writes besides the window: the timedemo (summary and CSV), the
// video and the screenshot of the last frame. Names that cannot be written
// fail before the window opens; what fails later is said at once and ends
// the run, and a file is only ever written whole.
class RunOutputs final : public FrameCapture {
public:
    explicit RunOutputs(const LaunchOptions& options);
    // Before the window opens: every name can be written, and a benchmark's or
    // recording's flight (read from camera.dat) ends within MAX_FLIGHT_FRAMES.
    // 0, or the exit code after printing why (2 for a flight it cannot play).
    int prepare();
    // After start-up, with the flight in place: starts the benchmark's clock and
    // ffmpeg. False after printing why.
    bool start(GApplication& app, const std::string& quality, const std::string& renderer,
               const BenchmarkWarmup& warmup);
    // Where the benchmark's summary goes (standard output unless the run is quiet).
    void sendSummaryTo(std::ostream& out) { benchmark.summaryOut = &out; }
    // A benchmark and a recording end with the flight.
    bool endWithFlight() const { return options.benchmark || recording; }
    // Call before each frame is drawn: whether it is the run's last.
    void beforeFrame(bool lastFrame) { lastFrameUnderWay = lastFrame; }
    // The finished frame, before its swap: the video's frame and the last
    // frame's --screenshot.
    void captureFinishedFrame(GApplication& app) override;
    // Call after each frame; false when the run cannot go on (the recording broke).
    // flightHeld: the flight did not move on in this frame (paused on the panel).
    bool frameEnded(GApplication& app, long frame, double demoTime, bool flightHeld);
    // Writes what is left; false when something was not written. Without the
    // GL (the display is gone) the last frame's picture is not saved.
    bool finish(bool glAvailable = true);

private:
    const LaunchOptions& options;
    bool recording = false;
    std::string ffmpeg;
    BenchmarkRun benchmark;
    VideoRecorder recorder;
    bool screenshotWritten = true;
    bool lastFrameUnderWay = false;
    bool recordingFailed = false;
};
