/*
 * Hands argument lists to LaunchOptions::parse and checks the action, error text and option values
 * it returns. The tests are mostly tables: a local struct describes one case, a loop parses each
 * row, and the row is named in the failure output. A refused command line comes back as
 * Action::Invalid with a message in error, so the loops look at the action before they compare
 * values. Further tests check the quality presets field by field, the renderer names taken as
 * software, and the usage text captured in a string stream. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/DebugKeys.h"
#include "app/LaunchOptions.h"
#include "app/SoftwareRenderer.h"
#include "render/QualitySettings.h"

using Action = LaunchOptions::Action;

// Options are applied from left to right: "--windowed --fullscreen" ends fullscreen and the
// reverse ends windowed. Values read before --version are kept, so "--frames 2 --version" still
// reports 2 frames. A number must use up its whole text, which is why "12x" and "0.1s" are
// refused.
TEST(LaunchOptions, ArgumentTable) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        bool fullscreen;
        // 0 stands for no --frames at all. It cannot be asked for, because "--frames 0" is itself
        // refused.
        long frames;
    };
    const Case cases[] = {
        {{}, Action::Run, true, 0},
        {{"--windowed"}, Action::Run, false, 0},
        {{"--frames", "3"}, Action::Run, true, 3},
        {{"--windowed", "--frames", "120"}, Action::Run, false, 120},
        {{"--help"}, Action::Help, true, 0},
        {{"--frames", "2", "--version"}, Action::Version, true, 2},
        {{"--frames"}, Action::Invalid, true, 0},
        {{"--frames", "0"}, Action::Invalid, true, 0},
        {{"--frames", "-4"}, Action::Invalid, true, 0},
        {{"--frames", "12x"}, Action::Invalid, true, 0},
        {{"--fullscreen"}, Action::Run, true, 0},
        {{"--windowed", "--fullscreen"}, Action::Run, true, 0},
        {{"--fullscreen", "--windowed"}, Action::Run, false, 0},
        {{"camera.dat"}, Action::Invalid, true, 0},
        {{"--screenshot"}, Action::Invalid, true, 0},
        {{"--screenshot", "out.png"}, Action::Invalid, true, 0},
        {{"--step", "0.25"}, Action::Run, true, 0},
        {{"--step"}, Action::Invalid, true, 0},
        {{"--step", "0"}, Action::Invalid, true, 0},
        {{"--step", "-1"}, Action::Invalid, true, 0},
        {{"--step", "0.1s"}, Action::Invalid, true, 0},
        {{"--step", "11"}, Action::Invalid, true, 0},
        {{"--frames=3"}, Action::Run, true, 3},
        {{"--windowed=yes"}, Action::Invalid, true, 0},
    };
    for (const Case& c : cases) {
        // The whole command line becomes the trace. Joining also works for the first row, which
        // has no arguments and so no front() to show.
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const LaunchOptions o = LaunchOptions::parse(c.args);
        EXPECT_EQ(o.action, c.action);
        // For a refused line this test only asks that some message is given; the exact wording is
        // checked in MistakesSayWhatWasMeant. The fullscreen and frames columns of such rows are
        // fillers and are never compared.
        if (c.action == Action::Invalid) {
            EXPECT_FALSE(o.error.empty());
            continue;
        }
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.frameLimit, c.frames);
    }
}

// --screenshot is accepted here because --frames comes with it; ArgumentTable holds the same
// "--screenshot out.png" without a frame count, and there it is refused.
TEST(LaunchOptions, ScreenshotTakesAPath) {
    const LaunchOptions o = LaunchOptions::parse({"--frames", "5", "--screenshot", "out.png", "--report-camera", "--trace"});
    EXPECT_TRUE(o.reportCamera);
    EXPECT_TRUE(o.trace);
    EXPECT_EQ(o.action, Action::Run);
    EXPECT_EQ(o.screenshotPath, "out.png");
    EXPECT_EQ(o.frameLimit, 5);
}

// A fixedStep of 0 means that the clock drives the run. Since "--step 0" is refused, that value
// only arises when no option sets a step. 0.25 is exact in binary, so plain equality is enough
// here.
TEST(LaunchOptions, StepReplacesTheClock) {
    EXPECT_EQ(LaunchOptions::parse({}).fixedStep, 0.0);
    EXPECT_EQ(LaunchOptions::parse({"--step", "0.25"}).fixedStep, 0.25);
}

TEST(LaunchOptions, PressTakesFunctionKeys) {
    // Keys are kept as their numbers, in the order given. The expected vector stands in
    // parentheses because the macro would otherwise split its arguments at the comma inside the
    // braces.
    EXPECT_EQ(LaunchOptions::parse({"--press", "F6,F7"}).pressedKeys, (std::vector<int>{6, 7}));
    EXPECT_EQ(LaunchOptions::parse({"--press", "f12"}).pressedKeys, (std::vector<int>{12}));
    // F0 and F13 lie just outside the accepted 1 to 12. A leading, trailing or doubled comma
    // leaves an empty entry, and one bad entry refuses the whole list.
    for (const char* bad : {"", "F0", "F13", "G6", "F6,", ",F6", "F6,,F7", "F"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LaunchOptions::parse({"--press", bad}).action, Action::Invalid);
    }
    EXPECT_EQ(LaunchOptions::parse({"--press"}).action, Action::Invalid);
}

TEST(LaunchOptions, QualityPresets) {
    EXPECT_EQ(LaunchOptions::parse({}).quality, "high");
    for (const char* name : {"low", "medium", "high"}) EXPECT_EQ(LaunchOptions::parse({"--quality", name}).quality, name);
    // Preset names are case-sensitive, so "LOW" is refused. The first element spells out its type
    // because the loop deduces the element type from it; nested braces alone give nothing to
    // deduce from.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--quality"}, {"--quality", "ultra"}, {"--quality", "LOW"}}) {
        EXPECT_EQ(LaunchOptions::parse(bad).action, Action::Invalid);
    }
    // Each preset's whole settings, as one table: high is the demo as designed,
    // the lower presets do less work in every image.
    struct Row {
        // Rows are filled by position, so a new or moved field needs the same change in every row.
        // Neighbouring bools swapped by mistake would still compile.
        const char* name;
        unsigned shadow, water, blur;
        int divisor, skyFace;
        bool anisotropic, softShadows, relief, grain, antiAliasing;
        int waterImagesPerFrame;
        bool shadowEveryOtherFrame, movingModelsDepthFirst, characterBackFaces;
    };
    // Medium differs from high only in its shadow size (8192 to 4096) and water size (512 to 256).
    // Low differs from high in every column.
    const Row rows[] = {
        {"high", 8192, 512, 512, 1, 0, true, true, true, true, true, 0, false, true, true},
        {"medium", 4096, 256, 512, 1, 0, true, true, true, true, true, 0, false, true, true},
        {"low", 1024, 128, 128, 2, 1024, false, false, false, false, false, 1, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QualitySettings q;
        // byName reports whether it knew the name and fills q. The assertion ends the test on
        // failure, as comparing settings that were not filled in would only add misleading
        // failures.
        ASSERT_TRUE(QualitySettings::byName(row.name, q));
        EXPECT_EQ(q.name, row.name);
        EXPECT_EQ(q.shadowMapSize, row.shadow);
        EXPECT_EQ(q.waterImageSize, row.water);
        EXPECT_EQ(q.blurImageSize, row.blur);
        EXPECT_EQ(q.sceneImageDivisor, row.divisor);
        EXPECT_EQ(q.skyFaceSize, row.skyFace);
        EXPECT_EQ(q.anisotropicFiltering, row.anisotropic);
        EXPECT_EQ(q.softShadows, row.softShadows);
        EXPECT_EQ(q.bumpMapping, row.relief);
        EXPECT_EQ(q.detailGrain, row.grain);
        EXPECT_EQ(q.antiAliasing, row.antiAliasing);
        EXPECT_EQ(q.waterImagesPerFrame, row.waterImagesPerFrame);
        EXPECT_EQ(q.shadowMapEveryOtherFrame, row.shadowEveryOtherFrame);
        EXPECT_EQ(q.movingModelsDepthFirst, row.movingModelsDepthFirst);
        EXPECT_EQ(q.characterBackFaces, row.characterBackFaces);
    }
}

TEST(SoftwareRenderer, RecognisesRenderersThatRunOnTheCpu) {
    EXPECT_TRUE(isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRenderer("softpipe"));
    EXPECT_TRUE(isSoftwareRenderer("Mesa X11 Software Rasterizer"));
    // This hardware driver's name also mentions LLVM, as llvmpipe's does, so finding "LLVM" in the
    // name is not enough to call a renderer software.
    EXPECT_FALSE(isSoftwareRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
    EXPECT_FALSE(isSoftwareRenderer("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
    EXPECT_FALSE(isSoftwareRenderer(""));
}

// A mistake's one line says what was wrong, with the option meant when it was misspelt.
TEST(LaunchOptions, MistakesSayWhatWasMeant) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: the options are accepted
    };
    // The limit of three letters shows in two rows: "bnchmk" lacks e, a and r of "benchmark" and
    // gets a suggestion, while "bnchm" lacks four letters and gets none. Being the start of an
    // option comes before nearness: "benchmark-j" is two letters from "benchmark" but means
    // "benchmark-json". "fr" is too short for that rule, so distance decides: two edits to "fps",
    // four to "frames".
    const Case cases[] = {
        {{"--qualty", "low"}, "unknown option '--qualty' (did you mean --quality?)"},
        {{"--windowd"}, "unknown option '--windowd' (did you mean --windowed?)"},
        {{"--xyzzy"}, "unknown option '--xyzzy'"},
        // Two letters start too many options: the nearest is meant, not the first so begun.
        {{"--fr"}, "unknown option '--fr' (did you mean --fps?)"},
        {{"camera.dat"}, "unknown option 'camera.dat'"},
        {{"--windowed=yes"}, "--windowed takes no value"},
        {{"--frames="}, "--frames= gives no value"},
        {{"--benchmark="}, "--benchmark= gives no value"},
        {{"--quality=low"}, ""},
        {{"--frames=2", "--screenshot=shot.jpg"}, ""},
        {{"--frames", "2", "--screenshot", "shot.JPEG"}, ""},
        {{"--frames", "2", "--screenshot", "/dev/full"}, ""},
        {{"--frames", "2", "--screenshot", "shot.bmp"},
         "--screenshot writes .png, .jpg or .jpeg (JPEG) files, not 'shot.bmp'"},
        {{"--record", "vid"}, "--record writes a video whose name ends in .mp4, .mkv, .webm, .mov, .avi, .m4v, not 'vid'"},
        {{"--record=flight.mkv"}, ""},
        {{"--benchmark=run.csv"}, ""},
        {{"--warmup", "2"}, "--warmup goes with --benchmark"},
        {{"--quiet"}, "--quiet goes with --benchmark"},
        {{"--benchmark-json", "r.json"}, "--benchmark-json goes with --benchmark"},
        {{"--flight", "f.dat"}, "--flight goes with --benchmark or --record: it names the flight they play"},
        {{"--benchmark", "--flight"}, "--flight needs a file name"},
        {{"--benchmark", "--warmup", "-1"}, "--warmup takes the seconds drawn before the benchmark counts, from 0 to 600"},
        {{"--benchmark", "--warmup", "601"}, "--warmup takes the seconds drawn before the benchmark counts, from 0 to 600"},
        {{"--fps", "0"}, "--fps takes the most frames a second, from 1 to 1000"},
        {{"--fps", "1001"}, "--fps takes the most frames a second, from 1 to 1000"},
        {{"--vsyc"}, "unknown option '--vsyc' (did you mean --vsync?)"},
        // Up to three letters changed, added or dropped are a misspelling; more are another word.
        {{"--qialitu", "low"}, "unknown option '--qialitu' (did you mean --quality?)"},
        {{"--fulscren"}, "unknown option '--fulscren' (did you mean --fullscreen?)"},
        {{"--bnchmk"}, "unknown option '--bnchmk' (did you mean --benchmark?)"},
        {{"--bnchm"}, "unknown option '--bnchm'"},
        // A word cut short means the first option it begins, however far the rest.
        {{"--rec", "v.mp4"}, "unknown option '--rec' (did you mean --record?)"},
        {{"--bench"}, "unknown option '--bench' (did you mean --benchmark?)"},
        {{"--benchmark-j", "r.json"}, "unknown option '--benchmark-j' (did you mean --benchmark-json?)"},
        // Equally near to several: the first of the table (--size before --step).
        {{"--sip"}, "unknown option '--sip' (did you mean --size?)"},
    };
    for (const Case& c : cases) {
        // front() needs at least one argument, so a row with an empty list must not be added to
        // this table.
        SCOPED_TRACE(c.args.front());
        const LaunchOptions o = LaunchOptions::parse(c.args);
        // The expected action is derived from the error column, so this table has no place for
        // rows that end in Help or Version.
        EXPECT_EQ(o.action, c.error.empty() ? Action::Run : Action::Invalid);
        // The whole message is compared, so rewording an option's description in the parser means
        // changing its rows here too. Accepted rows must leave the error empty.
        EXPECT_EQ(o.error, c.error);
    }
    // The loop above only shows that the "=" form is accepted; these lines check that the value
    // after the sign reaches its field.
    EXPECT_EQ(LaunchOptions::parse({"--quality=low"}).quality, "low");
    EXPECT_EQ(LaunchOptions::parse({"--benchmark=run.csv"}).benchmarkCsv, "run.csv");
    EXPECT_EQ(LaunchOptions::parse({"--record=flight.mkv"}).recordPath, "flight.mkv");
}

TEST(LaunchOptions, UsageNamesEveryOption) {
    std::ostringstream out;
    printUsage(out);
    for (const char* option : {"--windowed", "--frames N", "--screenshot", "--step", "--report-camera", "--trace", "--press", "--quality", "--help", "--version"}) {
        EXPECT_NE(out.str().find(option), std::string::npos) << option;
    }
}

// --help ends with every key of the key table, the panel's included.
TEST(LaunchOptions, UsageListsTheKeys) {
    std::ostringstream out;
    printUsage(out);
    const std::string usage = out.str();
    // The searches below start at this heading, so a key mentioned earlier among the options does
    // not count as listed.
    const std::size_t keys = usage.find("\nKeys:\n");
    // Without the heading, keys would be npos and every later search would fail as well, hiding
    // the real cause.
    ASSERT_NE(keys, std::string::npos);
    for (const DebugKey& key : debugKeys()) {
        // The line break and indent before the name and the space after it pin the match to a
        // whole name at the start of a line: a line for F12 would not satisfy F1.
        EXPECT_NE(usage.find("\n  " + std::string(key.name) + " ", keys), std::string::npos) << key.name;
    }
    // The spacing is part of the check: descriptions start 13 characters after the start of the
    // name, so "Tab" is followed by ten spaces and "Escape" by seven.
    EXPECT_NE(usage.find("\n  Tab          control panel", keys), std::string::npos);
    EXPECT_NE(usage.find("\n  Escape       quit\n", keys), std::string::npos);
    EXPECT_EQ(usage.find('`'), std::string::npos);
}

// Both --benchmark and --record set a step of 1/30 second unless --step gives one. An explicit
// step wins wherever it stands: before --benchmark in one row, after --record in another.
TEST(LaunchOptions, BenchmarkAndRecordingTakeAFixedStep) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        bool benchmark;
        std::string csv, video;
        double step;
    };
    // The file name after --benchmark is optional. "run.csv" is taken as its value, but
    // "--windowed" is read as the next option and leaves the name empty.
    const Case cases[] = {
        {{"--benchmark"}, Action::Run, true, "", "", 1.0 / 30.0},
        {{"--benchmark", "run.csv"}, Action::Run, true, "run.csv", "", 1.0 / 30.0},
        {{"--benchmark", "--windowed"}, Action::Run, true, "", "", 1.0 / 30.0},
        {{"--step", "0.5", "--benchmark", "run.csv"}, Action::Run, true, "run.csv", "", 0.5},
        {{"--record", "flight.mp4"}, Action::Run, false, "", "flight.mp4", 1.0 / 30.0},
        {{"--record", "flight.mp4", "--step", "0.1"}, Action::Run, false, "", "flight.mp4", 0.1},
        {{"--record"}, Action::Invalid, false, "", "", 0},
        {{"--record", ""}, Action::Invalid, false, "", "", 0},
        {{"--windowed"}, Action::Run, false, "", "", 0.0},  // no option: the clock, as ever
    };
    for (const Case& c : cases) {
        const LaunchOptions o = LaunchOptions::parse(c.args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(o.action, c.action);
        // Refused rows are checked for their action alone; their other columns are fillers.
        if (c.action != Action::Run) continue;
        EXPECT_EQ(o.benchmark, c.benchmark);
        EXPECT_EQ(o.benchmarkCsv, c.csv);
        EXPECT_EQ(o.recordPath, c.video);
        EXPECT_DOUBLE_EQ(o.fixedStep, c.step);
    }
}

// What a scripted benchmark and a capped run are given.
TEST(LaunchOptions, BenchmarkAndPacingOptionsKeepTheirValues) {
    // Mixes values given after "=" with values given as the next argument, to show that both forms
    // work side by side on one command line.
    const LaunchOptions o = LaunchOptions::parse({"--benchmark", "--benchmark-json=r.json", "--warmup", "1.5",
                                                  "--flight", "other.dat", "--quiet", "--vsync", "--fps=60"});
    ASSERT_EQ(o.action, Action::Run) << o.error;
    EXPECT_EQ(o.benchmarkJson, "r.json");
    EXPECT_DOUBLE_EQ(o.warmupSeconds, 1.5);
    EXPECT_EQ(o.flightPath, "other.dat");
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.vsync);
    EXPECT_EQ(o.fpsCap, 60);
    // The default run stays uncapped, unsynchronised and says its start-up lines.
    const LaunchOptions plain = LaunchOptions::parse({});
    EXPECT_FALSE(plain.vsync);
    // FramePacer takes 0 as no cap. As --fps accepts 1 to 1000, a cap of 0 only means that the
    // option was left out.
    EXPECT_EQ(plain.fpsCap, 0);
    EXPECT_FALSE(plain.quiet);
    // A negative value marks a warm-up that was not asked for. It cannot be confused with a real
    // one, since --warmup accepts 0 to 600 and 0 is a valid request.
    EXPECT_LT(plain.warmupSeconds, 0.0);
    // --flight needs --benchmark or --record; this line covers the recording case without a
    // benchmark.
    EXPECT_EQ(LaunchOptions::parse({"--record", "v.mp4", "--flight", "f.dat"}).flightPath, "f.dat");
}

TEST(LaunchOptions, WindowSizes) {
    struct Case {
        std::string text;
        bool accepted;
        int width, height;
    };
    // Each side may be 64 to 16384, and the rows with 63 and 16385 fall just outside. The
    // multiplication sign is accepted as its two UTF-8 bytes; its literal ends before "600"
    // because a hex escape would otherwise swallow the digits that follow. The twenty-digit width
    // is too large for a 64-bit integer and must be refused, not wrapped round or cut to fit.
    const Case cases[] = {
        {"800x600", true, 800, 600},
        {"800\xC3\x97" "600", true, 800, 600},  // 800×600
        {"64x64", true, 64, 64},
        {"16384x64", true, 16384, 64},
        {"63x600", false, 0, 0},
        {"800x16385", false, 0, 0},
        {"0x0", false, 0, 0},
        {"-800x600", false, 0, 0},
        {"800x", false, 0, 0},
        {"x600", false, 0, 0},
        {"800*600", false, 0, 0},
        {"800x600x2", false, 0, 0},
        {"99999999999999999999x600", false, 0, 0},
        {"800 x 600", false, 0, 0},
    };
    for (const Case& c : cases) {
        const LaunchOptions o = LaunchOptions::parse({"--size", c.text});
        // The parser's message is added to the failure text, so a size refused by mistake shows
        // its reason.
        EXPECT_EQ(o.action == Action::Run, c.accepted) << c.text << ": " << o.error;
        if (c.accepted) {
            EXPECT_EQ(o.width, c.width) << c.text;
            EXPECT_EQ(o.height, c.height) << c.text;
        } else {
            // Only the start of the advice is looked for, so the rest of the message can change
            // without breaking this test.
            EXPECT_NE(o.error.find("--size takes WIDTHxHEIGHT"), std::string::npos) << o.error;
        }
    }
    const LaunchOptions none = LaunchOptions::parse({});
    EXPECT_EQ(none.width, 1280);
    EXPECT_EQ(none.height, 1024);
    EXPECT_EQ(LaunchOptions::parse({"--size"}).action, Action::Invalid);
}
