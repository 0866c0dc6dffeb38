#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "render/GViewpoint.h"
#include "render/FramePassTable.h"

// Figures of a timedemo run: one row per frame, the summary over them, the
// CSV file and the progress line. Numbers are written in the C locale whatever
// the user's locale is, so that every tool reads them the same way.
struct BenchmarkFrame {
    long frame = 0;          // from 1
    double demoTime = 0.0;   // seconds of demo time at this frame
    double frameMs = 0.0;    // wall time from the end of the frame before to the end of this one
    std::array<double, PASS_COUNT> passMs{};  // GPU time per pass
    bool passesRead = false;  // the pass times were read back (not for the last frames of a stopped run)
};

struct BenchmarkSummary {
    long frames = 0;
    double meanMs = 0.0, medianMs = 0.0, p95Ms = 0.0, p99Ms = 0.0, worstMs = 0.0;
    double averageFps = 0.0;  // frames over the summed frame times
    // The worst frame, and how many medians it took: a stall shows as a large ratio.
    long worstFrame = 0;
    double worstDemoTime = 0.0, worstOverMedian = 0.0;
    // Over the frames whose pass times were read back (passFrames of them).
    std::array<double, PASS_COUNT> passMeanMs{};
    long passFrames = 0;
};

// A window size the run changed to (F11, or the window resized) from a frame on.
struct BenchmarkResize {
    long fromFrame = 0;
    int width = 0, height = 0;
};

// Another preset, or the flight held or let go, from a frame on (the control
// panel's, during the run): "quality medium", "flight paused", "flight goes on".
struct BenchmarkChange {
    long fromFrame = 0;
    std::string what;
};

// The flight a run flew: its file, the viewpoint it started at and a
// fingerprint of its viewpoints from there, so that two runs can tell
// whether they flew the same frames.
struct BenchmarkFlight {
    std::string file;
    long fromViewpoint = 0;
    std::string fingerprint;
};

// The frames drawn before the run counted.
struct BenchmarkWarmup {
    long frames = 0;
    double seconds = 0.0;
};

// What was measured on what: the preset, the window size (and every size it
// changed to), the flight, the warm-up, the GL renderer, and every change of
// preset or of the flight.
struct BenchmarkSetting {
    std::string quality;
    int width = 0, height = 0;
    double step = 0.0;
    BenchmarkFlight flight;
    BenchmarkWarmup warmup;
    std::string renderer;
    std::vector<BenchmarkResize> resized;
    std::vector<BenchmarkChange> changes;
};

// The nearest-rank percentile (0 < p <= 100) of values; 0 for none.
double percentile(std::vector<double> values, double p);
BenchmarkSummary summarize(const std::vector<BenchmarkFrame>& frames);

// The longest flight a benchmark or recording plays: a step or a path that
// would take longer is refused before the window opens.
constexpr long MAX_FLIGHT_FRAMES = 1'000'000;
constexpr long FLIGHT_NEVER_ENDS = -1;
constexpr long FLIGHT_TOO_LONG = -2;

// The frames the opening flight takes from startViewpoint at a fixed step,
// counted by the same rule the flight moves by (the frame that reaches the
// last viewpoint included); FLIGHT_NEVER_ENDS when a part of the flight never
// ends (speed 0, or a step too small to move the position at all), and
// FLIGHT_TOO_LONG beyond limit frames. Counting stops at the limit.
long framesOfFlight(const std::vector<GViewpoint>& viewpoints, long startViewpoint, double step,
                    long limit = MAX_FLIGHT_FRAMES);

// Eight hex digits that change with any number of the viewpoints from
// fromViewpoint on (their exact values, not how the file spells them).
std::string flightFingerprint(const std::vector<GViewpoint>& viewpoints, long fromViewpoint);

// A number with the given decimals, always with a point.
std::string formatFixed(double value, int decimals);

void writeBenchmarkCsv(std::ostream& out, const std::vector<BenchmarkFrame>& frames, const BenchmarkSetting& setting);
void printBenchmarkSummary(std::ostream& out, const BenchmarkSummary& summary, const BenchmarkSetting& setting);
// The setting, the figures and the pass means as one JSON object.
void writeBenchmarkJson(std::ostream& out, const BenchmarkSummary& summary, const BenchmarkSetting& setting);
// "benchmark: frame 120 of 1650, 40.1 s, about 511 s to go"
std::string progressLine(long frame, long frames, double elapsedSeconds);
