#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <fstream>

#include <algorithm>
#include <locale>
#include <random>
#include <sstream>

#include "app/BenchmarkReport.h"
#include "app/BenchmarkRun.h"
#include <nlohmann/json.hpp>
#include <iostream>
#include "render/FramePassTable.h"
#include "render/GScene.h"

TEST(BenchmarkReport, NearestRankPercentiles) {
    struct Case {
        std::vector<double> values;
        double p;
        double expected;
    };
    const Case cases[] = {
        {{}, 50, 0},
        {{7}, 99, 7},
        {{4, 1, 3, 2}, 50, 2},      // rank ceil(2) = 2nd smallest
        {{4, 1, 3, 2}, 95, 4},
        {{4, 1, 3, 2}, 25, 1},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 95, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 90, 9},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(percentile(c.values, c.p), c.expected) << c.p;
}

// 200 frames of 1..200 ms in a shuffled order: every figure of the summary is known.
TEST(BenchmarkReport, SummaryFiguresOfKnownFrames) {
    std::vector<BenchmarkFrame> rows(200);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].frame = static_cast<long>(i + 1);
        rows[i].demoTime = 0.5 * static_cast<double>(i + 1);
        rows[i].frameMs = static_cast<double>(i + 1);
    }
    std::shuffle(rows.begin(), rows.end(), std::mt19937(11));
    const BenchmarkSummary s = summarize(rows);
    EXPECT_DOUBLE_EQ(s.meanMs, 100.5);
    EXPECT_DOUBLE_EQ(s.medianMs, 100.0);
    EXPECT_DOUBLE_EQ(s.p95Ms, 190.0);
    EXPECT_DOUBLE_EQ(s.p99Ms, 198.0);
    EXPECT_DOUBLE_EQ(s.worstMs, 200.0);
    EXPECT_EQ(s.worstFrame, 200);
    EXPECT_DOUBLE_EQ(s.worstDemoTime, 100.0);
    EXPECT_DOUBLE_EQ(s.worstOverMedian, 2.0);
}

TEST(BenchmarkReport, SummaryAgreesWithItsRows) {
    std::vector<BenchmarkFrame> rows;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> ms(5.0, 50.0);
    for (long i = 1; i <= 200; ++i) {
        BenchmarkFrame f;
        f.frame = i;
        f.frameMs = ms(random);
        f.passMs[passIndex("scene")] = f.frameMs / 2;
        f.passesRead = i < 200;  // a stopped run's last frame: its times never came back
        rows.push_back(f);
    }
    rows[17].frameMs = 400.0;  // one hitch
    const BenchmarkSummary s = summarize(rows);
    EXPECT_EQ(s.frames, 200);
    EXPECT_DOUBLE_EQ(s.worstMs, 400.0);
    EXPECT_LE(s.medianMs, s.p95Ms);
    EXPECT_LE(s.p95Ms, s.p99Ms);
    EXPECT_LE(s.p99Ms, s.worstMs);
    double total = 0, scene = 0;
    for (const auto& f : rows) total += f.frameMs, scene += f.passesRead ? f.passMs[passIndex("scene")] : 0.0;
    EXPECT_NEAR(s.meanMs, total / 200, 1e-9);
    EXPECT_NEAR(s.averageFps, 1000.0 * 200 / total, 1e-9);
    EXPECT_EQ(s.passFrames, 199);
    EXPECT_NEAR(s.passMeanMs[passIndex("scene")], scene / 199, 1e-9) << "over the frames read back";
    EXPECT_EQ(s.passMeanMs[passIndex("shadow")], 0.0);
}

// The frame count is predicted by the same rule the flight moves by: checked
// against the scene's own flight over paths of uneven speeds and steps.
TEST(BenchmarkReport, FramesOfFlightMatchTheFlight) {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> speed(0.05f, 3.0f);
    for (int run = 0; run < 40; ++run) {
        std::vector<GViewpoint> path(2 + run % 6);
        for (GViewpoint& v : path) v.speed = run == 0 ? 1.0f : speed(random);
        const double step = run == 0 ? 0.25 : 1.0 / (10 + run);
        const long start = run % 3 == 2 ? 1 : 0;
        GScene& scene = GScene::instance();
        scene.setViewpoints(path);
        scene.currentViewpoint = static_cast<unsigned>(start);
        scene.pathPosition = 0.0;
        long frames = 1;
        while (scene.followPath(step) == 0) ++frames;
        EXPECT_EQ(framesOfFlight(path, start, step), frames) << "run " << run;
        if (run == 0) {
            EXPECT_EQ(frames, static_cast<long>(path.size() - 1) * 4);
        }
    }
    std::vector<GViewpoint> stuck(3);
    stuck[1].speed = 0.0f;
    EXPECT_EQ(framesOfFlight(stuck, 0, 0.1), -1);
}

namespace {
// A locale that writes 1234.5 as "1.234,5".
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(BenchmarkReport, CsvUsesPointsWhateverTheLocale) {
    const std::locale comma(std::locale::classic(), new CommaDecimal);
    const std::locale saved = std::locale::global(comma);
    std::vector<BenchmarkFrame> rows(2);
    rows[0].frame = 1234;
    rows[0].demoTime = 41.125;
    rows[0].frameMs = 1234.5;
    rows[0].passMs[OVERLAY_PASS] = 0.25;
    rows[0].passesRead = true;
    rows[1] = {.frame = 1235, .demoTime = 41.25, .frameMs = 2.0, .passMs = {}, .passesRead = false};
    std::ostringstream out;
    out.imbue(comma);
    // A window resized during the run (F11), another preset and the flight
    // held on the panel are each named with the frame they changed at.
    writeBenchmarkCsv(out, rows,
                      {.quality = "low",
                       .width = 800,
                       .height = 600,
                       .step = 1.0 / 30,
                       .flight = {.file = "camera.dat.generated", .fromViewpoint = 2, .fingerprint = "0badf00d"},
                       .warmup = {.frames = 5, .seconds = 0.75},
                       .renderer = "test",
                       .resized = {{57, 1920, 1080}},
                       .changes = {{60, "quality medium"}, {70, "flight paused"}, {75, "flight goes on"}}});
    out << 1234;  // the stream's own locale is given back
    std::locale::global(saved);
    EXPECT_EQ(out.str(),
              "# moatlight benchmark: quality low, 800x600 then 1920x1080 from frame 57, step 0.033333 s, "
              "flight camera.dat.generated from viewpoint 2 (0badf00d), warm-up 5 frames in 0.75 s, "
              "renderer test, quality medium from frame 60, flight paused from frame 70, flight goes on from frame "
              "75\n"
              "frame,demo_time_s,frame_ms,shadow_ms,water_ms,scene_ms,blur_ms,bloom_ms,hud_ms\n"
              "1234,41.1250,1234.500,0.000,0.000,0.000,0.000,0.000,0.250\n"
              "1235,41.2500,2.000,,,,,,\n"
              "1.234");
    EXPECT_EQ(progressLine(30, 120, 15.0), "benchmark: frame 30 of 120, 15.0 s, about 45 s to go");
}

// A run notes each change of preset and each hold of the flight with its
// frame, and a held frame (the flight paused) adds one to the count it says:
// the count said is the count run.
TEST(BenchmarkRun, ChangesAreNamedAndHeldFramesAddToTheCount) {
    const std::string csv = testing::TempDir() + "moatlight-benchmark-run.csv";
    const std::string json = testing::TempDir() + "moatlight-benchmark-run.json";
    BenchmarkRun run;
    std::string why;
    ASSERT_TRUE(run.open(csv, json, why)) << why;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto began = std::chrono::steady_clock::now();  // before the run's own clock starts
    run.start(8, {.quality = "low", .width = 640, .height = 480, .step = 0.25,
                  .flight = {.file = "camera.dat", .fromViewpoint = 0, .fingerprint = "12345678"},
                  .warmup = {.frames = 0, .seconds = 0.0}, .renderer = "test \xff", .resized = {}, .changes = {}});
    for (long frame = 1; frame <= 10; ++frame) {
        // Each frame takes a tenth of a millisecond at least, so that the
        // frames' times add up to well over any rounding.
        for (const auto from = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - from < std::chrono::microseconds(100);) {
        }
        // The window made wider at frame 3, then only taller at frame 9.
        run.frameEnded(frame, 0.25 * static_cast<double>(frame),
                       {.width = frame >= 3 ? 800 : 640, .height = frame >= 9 ? 600 : 480,
                        .quality = frame >= 8 ? "medium" : "low", .flightHeld = frame == 4 || frame == 5});
    }
    const double elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(run.framesExpected(), 10);
    EXPECT_TRUE(run.finish(false));
    const std::string summary = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    const std::string named = "flight paused from frame 4, flight goes on from frame 6, quality medium from frame 8";
    EXPECT_NE(summary.find("renderer test \xff, " + named + "\n"), std::string::npos) << summary;
    // Without the GL no pass time was read back: said, not shown as 0 ms.
    EXPECT_NE(summary.find("GPU ms per pass (mean): not measured\n"), std::string::npos) << summary;
    std::ifstream written(csv);
    std::string header;
    std::getline(written, header);
    EXPECT_EQ(header, "# moatlight benchmark: quality low, 640x480 then 800x480 from frame 3 then 800x600 from frame 9, "
                      "step 0.250000 s, flight camera.dat from viewpoint 0 (12345678), warm-up 0 frames in 0.00 s, "
                      "renderer test \xff, " + named);
    // Each row's time is its own frame's: together no more than the whole run took.
    std::string row;
    std::getline(written, row);  // the column names
    double frameMsSum = 0;
    int rows = 0;
    while (std::getline(written, row)) {
        std::stringstream fields(row);
        std::string frame, demoTime, frameMs;
        std::getline(fields, frame, ',');
        std::getline(fields, demoTime, ',');
        std::getline(fields, frameMs, ',');
        frameMsSum += std::stod(frameMs);
        ++rows;
    }
    EXPECT_EQ(rows, 10);
    EXPECT_LE(frameMsSum, elapsedMs + 10 * 0.0005);  // each row rounded to a microsecond
    // The JSON holds the same figures and parses, a name that is not UTF-8 included.
    std::ifstream jsonFile(json);
    const nlohmann::json result = nlohmann::json::parse(jsonFile);
    EXPECT_EQ(result["frames"], 10);
    EXPECT_EQ(result["flight"]["fingerprint"], "12345678");
    EXPECT_EQ(result["warmup"]["frames"], 0);
    EXPECT_EQ(result["changes"].size(), 3u);
    ASSERT_EQ(result["resized"].size(), 2u);
    EXPECT_EQ(result["resized"][0]["from_frame"], 3);
    EXPECT_EQ(result["resized"][0]["width"], 800);
    EXPECT_EQ(result["resized"][1]["from_frame"], 9);
    EXPECT_EQ(result["resized"][1]["height"], 600);
    EXPECT_EQ(result["changes"][2]["what"], "quality medium");
    EXPECT_EQ(result["changes"][2]["from_frame"], 8);
    EXPECT_TRUE(result["pass_mean_ms"].is_null());
    EXPECT_EQ(result["renderer"], "test \xef\xbf\xbd");
    EXPECT_DOUBLE_EQ(result["step_s"].get<double>(), 0.25);
    std::remove(csv.c_str());
    std::remove(json.c_str());
}

// Two flights compare by their fingerprint: any number of a viewpoint from
// the start on changes it, the spelling of the file does not.
TEST(BenchmarkReport, TheFlightsFingerprintFollowsItsViewpoints) {
    std::vector<GViewpoint> flight(3);
    for (size_t i = 0; i < flight.size(); ++i) flight[i].position = GVec4f(static_cast<float>(i), 2, 3, 1);
    const std::string whole = flightFingerprint(flight, 0);
    EXPECT_EQ(flightFingerprint({}, 0), "811c9dc5") << "nothing hashed: the basis itself";
    EXPECT_EQ(whole.size(), 8u);
    EXPECT_EQ(flightFingerprint(flight, 0), whole);
    EXPECT_EQ(flightFingerprint(parseViewpoints("0 2 3 0 0 0 1\n1.0 2 3 0 0 0 1\n2 2 3 0 0 0 1.000\n", "f", std::cerr), 0),
              whole);
    EXPECT_NE(flightFingerprint(flight, 1), whole);
    std::vector<GViewpoint> faster = flight;
    faster[2].speed = 2.0f;
    EXPECT_NE(flightFingerprint(faster, 0), whole);
    std::vector<GViewpoint> turned = flight;
    turned[0].rotation.z = 0.5f;
    EXPECT_NE(flightFingerprint(turned, 0), whole);
    EXPECT_EQ(flightFingerprint(turned, 1), flightFingerprint(flight, 1)) << "a viewpoint before the start";
}

// The overlay is the one row the scene does not draw, and the final pass the
// last row it does.
TEST(FramePassTable, OverlayAndFinalPassAreTheRowsTheirRolesSay) {
    int overlay = -1, lastDrawn = -1;
    for (int p = 0; p < PASS_COUNT; ++p) {
        if (FRAME_PASSES[p].draw == nullptr) {
            EXPECT_EQ(overlay, -1) << "a second row without a draw function";
            overlay = p;
        } else {
            lastDrawn = p;
        }
    }
    EXPECT_EQ(OVERLAY_PASS, overlay);
    EXPECT_EQ(FINAL_PASS, lastDrawn);
}

// A benchmark's flight is counted without end only up to a limit: a step too
// small to move the position, or one that would take more frames than the
// limit, is told apart from a flight of normal length.
TEST(BenchmarkReport, AFlightThatCannotEndInTimeIsToldApart) {
    std::vector<GViewpoint> path(3);
    for (GViewpoint& v : path) v.speed = 1.0f;
    struct Case {
        double step;
        long limit;
        long expected;
    } cases[] = {
        {0.25, MAX_FLIGHT_FRAMES, 8},
        {1e-7, MAX_FLIGHT_FRAMES, FLIGHT_TOO_LONG},  // 2e7 frames
        {1e-17, MAX_FLIGHT_FRAMES, FLIGHT_TOO_LONG},  // counted for ever before the limit
        {0.25, 8, 8},
        {0.25, 7, FLIGHT_TOO_LONG},
    };
    for (const Case& c : cases) EXPECT_EQ(framesOfFlight(path, 0, c.step, c.limit), c.expected) << c.step << " " << c.limit;
    path[0].speed = 1e-12f;  // a path slow at the default step
    EXPECT_EQ(framesOfFlight(path, 0, 1.0 / 30), FLIGHT_TOO_LONG);
}
