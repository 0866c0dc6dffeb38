/*
 * Records a benchmark run as it is played and reports it at the end. The calls go in order: open()
 * checks the output paths, start() sets the clocks and asks for pass timing, frameEnded() adds a
 * row after each frame, and finish() summarizes and writes. Pass times are collected separately
 * from the rows and matched to them by frame number. The setting given at the start grows during
 * the run, as changes of size, preset or flight are appended to it.
 */
#include "app/BenchmarkRun.h"

#include <iostream>
#include <sstream>

#include "app/GApplication.h"
#include "platform/Console.h"
#include "platform/WholeFile.h"
#include "render/GpuPassTimer.h"

namespace {
constexpr auto PROGRESS_INTERVAL = std::chrono::seconds(2);
}

// An empty path means that file is not wanted, and is skipped here and in finish().
bool BenchmarkRun::open(const std::string& csv, const std::string& json, std::string& why) {
    csvPath = csv;
    jsonPath = json;
    // Checked now, before the window opens; the files themselves are written
    // whole at the end, so a run that fails leaves the ones that were there.
    for (const std::string& path : {csv, json}) {
        std::string problem;
        if (!path.empty() && !canWriteFile(path, problem)) {
            why = "cannot write the benchmark file " + path + " (" + problem + ")";
            return false;
        }
    }
    return true;
}

void BenchmarkRun::start(long frames, const BenchmarkSetting& how) {
    expectedFrames = frames;
    setting = how;
    lastQuality = how.quality;
    // The max() matters because a negative count, cast to size_t, would ask for an enormous
    // reservation.
    rows.reserve(static_cast<size_t>(std::max(frames, 0L)));
    GApplication::instance().passTimer.setWanted(GpuPassTimer::BENCHMARK, true);
    if (!GApplication::instance().passTimer.enabled()) std::cerr << "Warning: this GL has no timer queries; no pass times" << std::endl;
    toTerminal = standardErrorIsTerminal();
    // Set last, so that the set-up above is not charged to the first frame.
    started = lastFrameEnd = lastProgress = Clock::now();
}

void BenchmarkRun::frameEnded(long frame, double demoTime, const FrameState& state) {
    const auto now = Clock::now();
    // Compared with the latest size recorded, not the first, so each change gives one entry and a
    // return to the starting size is noted too.
    const int lastWidth = setting.resized.empty() ? setting.width : setting.resized.back().width;
    const int lastHeight = setting.resized.empty() ? setting.height : setting.resized.back().height;
    if (state.width != lastWidth || state.height != lastHeight)
        setting.resized.push_back({frame, state.width, state.height});
    if (state.quality != lastQuality) {
        lastQuality = state.quality;
        setting.changes.push_back({frame, "quality " + lastQuality});
    }
    if (state.flightHeld != lastHeld) {
        lastHeld = state.flightHeld;
        setting.changes.push_back({frame, lastHeld ? "flight paused" : "flight goes on"});
    }
    // A frame drawn while the flight is held brings its end no nearer, so the total grows with it:
    // 10 held frames turn 100 of 1650 into 110 of 1660, with 1550 still to go.
    if (lastHeld) ++expectedFrames;
    BenchmarkFrame row;
    row.frame = frame;
    row.demoTime = demoTime;
    row.frameMs = std::chrono::duration<double, std::milli>(now - lastFrameEnd).count();
    rows.push_back(row);
    // Uses the time taken on entry, so the work of this method counts towards the next frame and
    // no time between frames is lost.
    lastFrameEnd = now;
    // Comes after the row is added, since times for a row that does not exist yet would be
    // dropped.
    collectPassTimes(false);
    if (now - lastProgress >= PROGRESS_INTERVAL) {
        lastProgress = now;
        // The trailing spaces cover what a longer line before may have left on the terminal.
        const double elapsed = std::chrono::duration<double>(now - started).count();
        // On a terminal the line is rewritten in place; in a log, one line each time.
        std::cerr << (toTerminal ? "\r" : "") << progressLine(frame, expectedFrames, elapsed)
                  << (toTerminal ? "   " : "\n") << std::flush;
    }
}

void BenchmarkRun::collectPassTimes(bool waitForAll) {
    // The timer numbers its frames from 1 in the same order as the rows.
    for (const GpuPassTimer::FrameTimes& times : GApplication::instance().passTimer.takeFinished(waitForAll)) {
        // Frame 1 belongs to rows[0]. A frame number of 0 would wrap to a huge index, so the range
        // is checked before a row is touched.
        const auto index = static_cast<size_t>(times.frame) - 1;
        if (times.frame >= 1 && index < rows.size()) {
            rows[index].passMs = times.ms;
            rows[index].passesRead = true;
        }
    }
}

// Without a GL the outstanding pass times are not collected, and those rows keep their pass fields
// empty. Collecting has to come before summarize(), which only averages the rows marked as read.
bool BenchmarkRun::finish(bool glAvailable) {
    if (glAvailable) collectPassTimes(true);
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    if (toTerminal) std::cerr << "\n";
    // Gives the number of rows as both figures, so a run stopped early reports the frames it
    // really drew.
    std::cerr << progressLine(static_cast<long>(rows.size()), static_cast<long>(rows.size()), elapsed) << std::endl;
    const BenchmarkSummary summary = summarize(rows);
    printBenchmarkSummary(summaryOut != nullptr ? *summaryOut : std::cout, summary, setting);
    bool written = true;
    // A failed file clears written but does not stop the other from being tried; the result is
    // true only if every requested file was written.
    const auto write = [&written](const std::string& path, const std::string& text, const std::string& said) {
        std::string why;
        if (!writeWholeFile(path, text, why)) {
            std::cerr << "Error: could not write the benchmark file " << path << " (" << why << ")" << std::endl;
            written = false;
            return;
        }
        std::cout << "wrote " << said << " to " << path << "\n" << std::flush;
    };
    if (!csvPath.empty()) {
        std::ostringstream csv;
        writeBenchmarkCsv(csv, rows, setting);
        write(csvPath, csv.str(), std::to_string(rows.size()) + " frames");
    }
    if (!jsonPath.empty()) {
        std::ostringstream json;
        writeBenchmarkJson(json, summary, setting);
        write(jsonPath, json.str(), "the summary");
    }
    return written;
}
