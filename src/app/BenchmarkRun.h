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
    bool open(const std::string& csvPath, std::string& why);
    // From here on frames are timed; frames is the flight's length for the progress line.
    void start(long frames, const BenchmarkSetting& setting);
    // width x height is the size the frame was drawn at; a change is noted in the report.
    void frameEnded(long frame, double demoTime, int width, int height);
    // Prints the summary (and writes the CSV); false when the file could not be
    // written. Without the GL (the display is gone) the pass times not yet
    // read back are left out.
    bool finish(bool glAvailable = true);

private:
    using Clock = std::chrono::steady_clock;
    std::string csvPath;
    BenchmarkSetting setting;
    long expectedFrames = 0;
    std::vector<BenchmarkFrame> rows;
    Clock::time_point started, lastFrameEnd, lastProgress;
    bool toTerminal = false;
    void collectPassTimes(bool waitForAll);
};
