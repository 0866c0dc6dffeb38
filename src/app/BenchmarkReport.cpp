/*
 * Turns the per-frame rows of a benchmark run into figures and writes them out as CSV, plain text
 * and JSON. summarize() reduces the rows to one summary, which the text and JSON writers print
 * beside the setting; the CSV writer takes the rows themselves. Frame times and GPU pass times are
 * averaged over different sets of frames, because a row may lack its pass times. The flight
 * functions work on viewpoints alone, to count a flight's frames and to give it a comparable
 * fingerprint. Apart from the streams they write to, the functions keep no state between calls.
 */
#include "app/BenchmarkReport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <cmath>
#include <locale>
#include <numeric>
#include <ostream>

#include <nlohmann/json.hpp>

// Takes the vector by value, so the sort leaves the caller's order alone. The result is one of the
// values, never an average of two: with 10 values, p = 50 gives rank 5, the fifth smallest, and p
// = 95 gives ceil(9.5) = 10, the largest.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least p percent of the values at or below it.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    // The lower clamp keeps a rank of 0 from wrapping round when 1 is taken off an unsigned index;
    // the upper one keeps rounding from reaching past the end.
    const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
    return values[index];
}

// An empty run returns the zeroed defaults early, so the divisions by count and the dereference of
// worst below have at least one frame to work on.
BenchmarkSummary summarize(const std::vector<BenchmarkFrame>& frames) {
    BenchmarkSummary s;
    s.frames = static_cast<long>(frames.size());
    if (frames.empty()) return s;
    std::vector<double> ms;
    ms.reserve(frames.size());
    for (const BenchmarkFrame& f : frames) ms.push_back(f.frameMs);
    const double total = std::accumulate(ms.begin(), ms.end(), 0.0);
    const double count = static_cast<double>(frames.size());
    s.meanMs = total / count;
    s.medianMs = percentile(ms, 50.0);
    s.p95Ms = percentile(ms, 95.0);
    s.p99Ms = percentile(ms, 99.0);
    // Among equally slow frames max_element gives the first, so the earliest one is reported.
    const auto worst = std::max_element(frames.begin(), frames.end(),
                                        [](const BenchmarkFrame& a, const BenchmarkFrame& b) { return a.frameMs < b.frameMs; });
    s.worstMs = worst->frameMs;
    s.worstFrame = worst->frame;
    s.worstDemoTime = worst->demoTime;
    s.worstOverMedian = s.medianMs > 0.0 ? s.worstMs / s.medianMs : 0.0;
    // Frames over total time, not the mean of each frame's rate: frames of 10 ms and 30 ms give
    // 1000 * 2 / 40 = 50 fps, where averaging 100 and 33.3 would give 66.7.
    s.averageFps = total > 0.0 ? 1000.0 * count / total : 0.0;
    // The pass means are summed in place first and divided afterwards by passFrames. Dividing by
    // the count of all frames would pull the means down whenever some rows have no pass times.
    for (const BenchmarkFrame& f : frames) {
        if (!f.passesRead) continue;
        ++s.passFrames;
        for (size_t p = 0; p < s.passMeanMs.size(); ++p) s.passMeanMs[p] += f.passMs[p];
    }
    for (double& mean : s.passMeanMs) mean = s.passFrames > 0 ? mean / static_cast<double>(s.passFrames) : 0.0;
    return s;
}

// Steps through the flight instead of dividing, because what is left over at the end of a part is
// not carried into the next. With speed times step at 0.3 the position goes 0.3, 0.6, 0.9, 1.0, so
// the part takes 4 frames, not 3.33. Fewer than two viewpoints, or a step of zero or less, count
// as one frame.
long framesOfFlight(const std::vector<GViewpoint>& viewpoints, long startViewpoint, double step, long limit) {
    if (viewpoints.size() < 2 || step <= 0.0) return 1;
    long frames = 0;
    // The same arithmetic as the flight: the position along a part grows by
    // speed times step, is clamped at 1, and the next part starts at 0.
    for (size_t part = static_cast<size_t>(std::max(0L, startViewpoint)); part + 1 < viewpoints.size(); ++part) {
        const double speed = viewpoints[part].speed;
        // Written as a negated comparison so that a NaN speed is refused along with zero and
        // negative ones.
        if (!(speed > 0.0)) return FLIGHT_NEVER_ENDS;
        double position = 0.0;
        // The exact comparison is sound because min() returns 1.0 itself once the sum reaches or
        // passes it.
        while (position != 1.0) {
            const double next = std::min(position + speed * step, 1.0);
            if (next == position) return FLIGHT_NEVER_ENDS;  // too small a move to change it
            position = next;
            // The count runs over all parts together, and a flight of exactly limit frames is
            // still accepted.
            if (++frames > limit) return FLIGHT_TOO_LONG;
        }
    }
    // Starting at the last viewpoint or beyond it leaves no part to fly, which still counts as one
    // frame.
    return std::max(frames, 1L);
}

std::string flightFingerprint(const std::vector<GViewpoint>& viewpoints, long fromViewpoint) {
    // FNV-1a over the numbers' bits: the same values give the same digits on every system.
    constexpr std::uint32_t OFFSET_BASIS = 2166136261u, PRIME = 16777619u;
    std::uint32_t hash = OFFSET_BASIS;
    const auto add = [&hash](float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // Bytes are taken by shifting, lowest first, so the machine's byte order has no effect on
        // the result.
        for (int byte = 0; byte < 4; ++byte) hash = (hash ^ ((bits >> (8 * byte)) & 0xFFu)) * PRIME;
    };
    // Runs to the last viewpoint and includes its speed, which framesOfFlight never reads. Two
    // flights that differ only there have the same length but normally different fingerprints.
    for (size_t i = static_cast<size_t>(std::max(0L, fromViewpoint)); i < viewpoints.size(); ++i) {
        const GViewpoint& v = viewpoints[i];
        for (float value : {v.position.x, v.position.y, v.position.z, v.rotation.x, v.rotation.y, v.rotation.z, v.speed})
            add(value);
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", hash);
    return digits;
}

// to_chars ignores the locale and writes no terminating zero, hence the string built from two
// pointers. A number whose text does not fit the 64 characters, such as 1e70, comes back as "nan".
std::string formatFixed(double value, int decimals) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

namespace {

// The one-line setting shared by the CSV's first line and the printed summary. Later sizes follow
// the first, as in "1280x1024 then 1920x1080 from frame 300".
std::string describe(const BenchmarkSetting& setting) {
    std::string size = std::to_string(setting.width) + "x" + std::to_string(setting.height);
    for (const BenchmarkResize& r : setting.resized) {
        size += " then " + std::to_string(r.width) + "x" + std::to_string(r.height) + " from frame " +
                std::to_string(r.fromFrame);
    }
    std::string text = "quality " + setting.quality + ", " + size + ", step " + formatFixed(setting.step, 6) +
                       " s, flight " + setting.flight.file + " from viewpoint " +
                       std::to_string(setting.flight.fromViewpoint) + " (" + setting.flight.fingerprint +
                       "), warm-up " + std::to_string(setting.warmup.frames) + " frames in " +
                       formatFixed(setting.warmup.seconds, 2) + " s, renderer " + setting.renderer;
    for (const BenchmarkChange& change : setting.changes)
        text += ", " + change.what + " from frame " + std::to_string(change.fromFrame);
    return text;
}

}  // namespace

// Each row has one field per pass, in the order of FRAME_PASSES. Rows without pass times still get
// their commas, so the columns stay aligned.
void writeBenchmarkCsv(std::ostream& out, const std::vector<BenchmarkFrame>& frames, const BenchmarkSetting& setting) {
    // Whole numbers too: a locale with digit grouping would write 1000 as "1.000".
    const std::locale previous = out.imbue(std::locale::classic());
    out << "# moatlight benchmark: " << describe(setting) << "\n";
    out << "frame,demo_time_s,frame_ms";
    for (const FramePass& pass : FRAME_PASSES) out << "," << pass.name << "_ms";
    out << "\n";
    for (const BenchmarkFrame& f : frames) {
        out << f.frame << "," << formatFixed(f.demoTime, 4) << "," << formatFixed(f.frameMs, 3);
        // Pass times never read back are left empty: a missing figure, not 0 ms.
        for (double ms : f.passMs) out << "," << (f.passesRead ? formatFixed(ms, 3) : "");
        out << "\n";
    }
    // The stream belongs to the caller, so it gets its own locale back.
    out.imbue(previous);
}

void printBenchmarkSummary(std::ostream& out, const BenchmarkSummary& s, const BenchmarkSetting& setting) {
    out << "benchmark: " << describe(setting) << "\n"
        << "  frames        " << s.frames << "\n"
        << "  mean          " << formatFixed(s.meanMs, 2) << " ms\n"
        << "  median        " << formatFixed(s.medianMs, 2) << " ms\n"
        << "  95th pct      " << formatFixed(s.p95Ms, 2) << " ms\n"
        << "  99th pct      " << formatFixed(s.p99Ms, 2) << " ms\n"
        << "  worst         " << formatFixed(s.worstMs, 2) << " ms\n"
        << "  worst/median  " << formatFixed(s.worstOverMedian, 2) << " (frame " << s.worstFrame << " at "
        << formatFixed(s.worstDemoTime, 2) << " s)\n"
        << "  average fps   " << formatFixed(s.averageFps, 2) << "\n"
        << "  GPU ms per pass (mean):";
    if (s.passFrames == 0) out << " not measured";
    for (size_t p = 0; p < s.passMeanMs.size() && s.passFrames > 0; ++p) {
        out << " " << FRAME_PASSES[p].name << " " << formatFixed(s.passMeanMs[p], 2);
    }
    // Says how many frames the pass means rest on, but only when that is fewer than the whole run.
    if (s.passFrames > 0 && s.passFrames < s.frames) out << " (of " << s.passFrames << " frames)";
    out << "\n" << std::flush;
}

// The ordered type keeps the keys in the order they are added here. Figures go in as unrounded
// doubles, unlike the two or three decimals of the other outputs.
void writeBenchmarkJson(std::ostream& out, const BenchmarkSummary& s, const BenchmarkSetting& setting) {
    nlohmann::ordered_json passes = nlohmann::ordered_json::object();
    for (size_t p = 0; p < s.passMeanMs.size() && s.passFrames > 0; ++p) passes[FRAME_PASSES[p].name] = s.passMeanMs[p];
    // Made arrays explicitly: a default-constructed value would be written as null, not [], when
    // nothing changed during the run.
    nlohmann::ordered_json resized = nlohmann::ordered_json::array(), changes = nlohmann::ordered_json::array();
    for (const BenchmarkResize& r : setting.resized)
        resized.push_back({{"from_frame", r.fromFrame}, {"width", r.width}, {"height", r.height}});
    for (const BenchmarkChange& c : setting.changes) changes.push_back({{"from_frame", c.fromFrame}, {"what", c.what}});
    const nlohmann::ordered_json result = {
        {"program", "moatlight"},
        {"quality", setting.quality},
        {"width", setting.width},
        {"height", setting.height},
        {"step_s", setting.step},
        {"flight", {{"file", setting.flight.file},
                    {"from_viewpoint", setting.flight.fromViewpoint},
                    {"fingerprint", setting.flight.fingerprint}}},
        {"warmup", {{"frames", setting.warmup.frames}, {"seconds", setting.warmup.seconds}}},
        {"renderer", setting.renderer},
        {"resized", resized},
        {"changes", changes},
        {"frames", s.frames},
        {"mean_ms", s.meanMs},
        {"median_ms", s.medianMs},
        {"p95_ms", s.p95Ms},
        {"p99_ms", s.p99Ms},
        {"worst_ms", s.worstMs},
        {"worst_frame", s.worstFrame},
        {"worst_over_median", s.worstOverMedian},
        {"average_fps", s.averageFps},
        {"pass_frames", s.passFrames},
        // null when no frame's pass times were read back
        {"pass_mean_ms", s.passFrames > 0 ? passes : nlohmann::ordered_json()},
    };
    // Invalid UTF-8 in a name (a renderer's) is replaced, never a failed report.
    out << result.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
}

std::string progressLine(long frame, long frames, double elapsedSeconds) {
    std::string line = "benchmark: frame " + std::to_string(frame) + " of " + std::to_string(frames) + ", " +
                       formatFixed(elapsedSeconds, 1) + " s";
    // The guard prevents a division by zero at frame 0 and a negative rest once frame passes
    // frames. Otherwise the mean time so far is applied to what remains: 40.1 s for 120 of 1650
    // frames gives 40.1 / 120 * 1530, about 511 s.
    if (frame > 0 && frames >= frame) {
        const double rest = elapsedSeconds / static_cast<double>(frame) * static_cast<double>(frames - frame);
        line += ", about " + formatFixed(rest, 0) + " s to go";
    }
    return line;
}
