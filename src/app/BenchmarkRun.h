#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/BenchmarkReport.h"

// A timedemo in progress: times each frame from the end of the one before,
// gathers the GPU time of its passes, shows a progress line on standard error
// and at the end prints the summary and writes the CSV file.
class BenchmarkRun {
public:
    // Checks that the CSV file (when one is named) can be written before
    // anything else starts, so that an unwritable name fails at once, without
    // touching a file that is there. False with the reason in why.
    bool open(const std::string& csvPath, const std::string& jsonPath, std::string& why);
    // From here on frames are timed; frames is the flight's length for the progress line.
    void start(long frames, const BenchmarkSetting& setting);
    // What a frame was drawn with: a change of any of it is noted in the report.
    struct FrameState {
        int width = 0, height = 0;  // the size it was drawn at
        std::string quality;        // the preset's name
        bool flightHeld = false;    // the flight did not move on (paused)
    };
    // A held frame does not bring the flight's end nearer: the count said grows by one.
    void frameEnded(long frame, double demoTime, const FrameState& state);
    // The frames the run is expected to take: the flight's, and one more for each held frame.
    long framesExpected() const { return expectedFrames; }
    // Prints the summary (to summaryOut) and writes the CSV and JSON files; false when a file could not be
    // written. Without the GL (the display is gone) the pass times not yet
    // read back are left out.
    bool finish(bool glAvailable = true);
    // Where the summary goes: standard output unless a run keeps that quiet.
    std::ostream* summaryOut = nullptr;

private:
    using Clock = std::chrono::steady_clock;
    std::string csvPath, jsonPath;
    BenchmarkSetting setting;
    long expectedFrames = 0;
    // The preset and the flight's hold of the frame before, to note each change.
    std::string lastQuality;
    bool lastHeld = false;
    std::vector<BenchmarkFrame> rows;
    Clock::time_point started, lastFrameEnd, lastProgress;
    bool toTerminal = false;
    void collectPassTimes(bool waitForAll);
};
