// The scene manager's lists and per-frame updates, and the camera path with its file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <numeric>

#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "render/SceneFlags.h"
#include "objects/GLightSource.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"

namespace {

// The scene is a singleton: each test starts from an empty one with a main camera.
class SceneTest : public ::testing::Test {
protected:
    // Clears the singleton's lists and path state, which would otherwise carry over from an
    // earlier test. PathSegmentsAndTheirEnd also calls this by hand between its cases, so it must
    // stay safe to repeat within one test.
    void SetUp() override {
        scene.cameras.clear();
        scene.lights.clear();
        scene.instances.clear();
        scene.removalList.clear();
        scene.viewpoints.clear();
        scene.currentCamera = 0;
        scene.currentViewpoint = 0;
        scene.pathPosition = 0;
        main.setPerspective(60, 1.25f, 1, 5000);
        main.setPosition({0, 0, 0, 1});
        main.setRotation({0, 0, 0, 1});
        // Listed before it is made current, so setCurrentCamera finds it at index 0 instead of
        // appending it. The path tests rely on main being the first camera.
        scene.cameras.push_back(&main);
        scene.setCurrentCamera(&main);
    }
    // The list holds the address of a fixture member, and the scene outlives the fixture, so the
    // pointer has to go before main is destroyed.
    void TearDown() override { GScene::instance().cameras.clear(); }

    GScene& scene = GScene::instance();
    GCamera main;
};

// Only the turn about y varies. The position's w is 0 here, while a camera position carries w = 1.
GViewpoint viewpoint(float x, float rotationY, float speed) {
    return {GVec4f(x, 0, 0, 0), GVec4f(0, rotationY, 0, 0), speed};
}

}  // namespace

TEST_F(SceneTest, CurrentCameraListGrowsOnlyForNewCameras) {
    GCamera other;
    EXPECT_EQ(scene.getCurrentCamera(), &main);
    // other is not listed yet, so it is appended at index 1. Choosing main again below only moves
    // the index back to 0, and the size stays 2.
    scene.setCurrentCamera(&other);
    EXPECT_EQ(scene.cameras.size(), 2u);
    EXPECT_EQ(scene.currentCamera, 1u);
    scene.setCurrentCamera(&main);
    EXPECT_EQ(scene.cameras.size(), 2u);
    EXPECT_EQ(scene.currentCamera, 0u);
    // An index past the two entries gives a null camera instead of reading outside the list.
    scene.currentCamera = 7;
    EXPECT_EQ(scene.getCurrentCamera(), nullptr);
}

TEST_F(SceneTest, RemovingADoubledInstanceLeavesNoPointerToIt) {
    GModelLayout layout;
    layout.buildRootSkeleton();
    auto* a = new GModelInstance(&layout);
    auto* b = new GModelInstance(&layout);
    // a stands in the list twice, so removal has to erase each occurrence. Erasing just the first
    // match would leave a pointer to a deleted instance behind b.
    scene.instances = {a, b, a};
    scene.removalList = {a, a};  // asked twice: deleted once
    EXPECT_EQ(scene.processRemovals(), 0);
    ASSERT_EQ(scene.instances.size(), 1u);
    EXPECT_EQ(scene.instances[0], b);
    EXPECT_TRUE(scene.removalList.empty());
    // A null request is accepted and reported with the same 0 as a normal one.
    EXPECT_EQ(scene.removeModelInstance(nullptr), 0);
    scene.instances = {b};
    // The direct call takes b out of the list at once, with no processRemovals in between.
    scene.removeModelInstance(b);
    EXPECT_TRUE(scene.instances.empty());
}

TEST_F(SceneTest, LightCirclesAtNineHundred) {
    // With an empty light list there is nothing to move, and the result is 1 instead of 0.
    EXPECT_EQ(scene.animateLight(0), 1);  // no light yet
    scene.createLights({GVec4f(100, 2000, -1600, 1)}, {GVec4f(1, 1, 1, 1)});
    ASSERT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.lights[0]->color.r, 1.0f);
    EXPECT_EQ(scene.lights[0]->color.a, 1.0f);
    ASSERT_NE(scene.lights[0]->camera, nullptr);
    // The scale is not the radius itself: 2250 gives a circle of radius 900, a factor of 0.4.
    scene.lightOrbitScale = 2250;
    struct Case {
        double time;
        float x, z;
    };
    // At time 0 the light is on the x axis at (900, 0), and at 10 * pi it is a quarter circle on,
    // at (0, 900), which fits an angle of time / 20. The height stays at the 2000 the light was
    // created with, while its first x and z are replaced.
    for (const Case& c : {Case{0, 900, 0}, Case{10 * std::numbers::pi, 0, 900}}) {
        EXPECT_EQ(scene.animateLight(c.time), 0);
        const GVec4f p = scene.lights[0]->getPosition();
        EXPECT_NEAR(p.x, c.x, 1e-3f);
        EXPECT_NEAR(p.y, 2000.0f, 1e-6f);
        EXPECT_NEAR(p.z, c.z, 1e-3f);
        EXPECT_EQ(p.w, 1.0f);
    }
    // Clearing the scene's list of pointers frees nothing, so the test deletes the light it had
    // created.
    delete scene.lights[0];
}

// Each case feeds a list of frame times to followPath and checks the last result, the camera's x
// and the viewpoint index reached. A result of 1 means the path has ended, 0 that it goes on.
TEST_F(SceneTest, PathSegmentsAndTheirEnd) {
    struct Case {
        const char* what;
        std::vector<GViewpoint> points;
        std::vector<double> frames;
        int lastResult;
        float cameraX;
        unsigned viewpoint;
    };
    // Progress along a segment grows by frame time times the speed of the viewpoint it starts
    // from: 0.25 s at speed 2 is half a segment, so two such frames reach x = 10. In the first
    // case the 60th frame ends the path without moving the camera, which stays where frame 59 put
    // it, at 10 * 59 / 60. In the 3 s case the surplus is dropped: from 0.5 the segment ends at x
    // = 10, not further along the next one. With fewer than two viewpoints the camera is not moved
    // at all, so x stays 0 and not 5.
    const Case cases[] = {
        {"60 fps for one second: ends just short", {viewpoint(0, 0, 1), viewpoint(10, 0, 1)},
         std::vector<double>(60, 1.0 / 60.0), 1, 10.0f * 59.0f / 60.0f, 1},
        {"speed 2 is left in half a second", {viewpoint(0, 0, 2), viewpoint(10, 0, 1), viewpoint(20, 0, 1)},
         {0.25, 0.25}, 0, 10.0f, 1},
        {"speed 0 stops for good", {viewpoint(0, 0, 0), viewpoint(10, 0, 1)}, std::vector<double>(100, 0.5), 0, 0.0f, 0},
        {"a 3 s frame finishes one segment only", {viewpoint(0, 0, 1), viewpoint(10, 0, 1), viewpoint(20, 0, 1), viewpoint(30, 0, 1)},
         {0.5, 3.0}, 0, 10.0f, 1},
        {"one viewpoint ends at once", {viewpoint(5, 0, 1)}, {0.1}, 1, 0.0f, 0},
        {"no viewpoint ends at once", {}, {0.1}, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the camera back at the origin and the path at its start, so that no case begins
        // where the one before it stopped.
        SetUp();
        scene.setViewpoints(c.points);
        int result = 0;
        for (double dt : c.frames) result = scene.followPath(dt);
        EXPECT_EQ(result, c.lastResult);
        EXPECT_NEAR(main.getPosition().x, c.cameraX, 1e-3f);
        EXPECT_EQ(scene.currentViewpoint, c.viewpoint);
    }
}

TEST_F(SceneTest, PathMovesTheMainCameraEvenWhenAnotherIsCurrent) {
    GCamera other;
    scene.setCurrentCamera(&other);
    // Half a second at speed 1 is the middle of the segment, so x is 5 and the y angle is the
    // plain average of 3 and -3.
    scene.setViewpoints({viewpoint(0, 3.0f, 1), viewpoint(10, -3.0f, 1)});
    EXPECT_EQ(scene.followPath(0.5), 0);
    EXPECT_NEAR(main.getPosition().x, 5.0f, 1e-5f);
    // The viewpoints carry w = 0, so the path has to set w = 1 itself when it places the camera.
    EXPECT_EQ(main.getPosition().w, 1.0f);
    // Angles are blended as plain numbers: from 3 to -3 through 0.
    EXPECT_NEAR(main.getRotation().y, 0.0f, 1e-5f);
    EXPECT_NEAR(other.getPosition().x, 0.0f, 1e-5f);
}

// What a pass may leave out: spheres outside the camera's view, and spheres the
// pass's clip plane cuts away whole (the water passes); F8 draws everything.
TEST_F(SceneTest, APassLeavesOutOnlySpheresThatCannotShow) {
    // Looks down -z from the origin, with the near plane at distance 1. The sphere at z = 3 with
    // radius 5 reaches z = -2, past that plane, so it may show although its centre is behind the
    // camera.
    main.lookAt({0, 0, -1, 1}, {0, 1, 0, 0});
    struct Case {
        const char* what;
        GVec4f center;
        float radius;
        bool clipped, shows;
    };
    const Case cases[] = {
        {"ahead", {0, 0, -100, 1}, 5, false, true},
        {"behind", {0, 0, 100, 1}, 5, false, false},
        {"behind, but reaching into the view", {0, 0, 3, 1}, 5, false, true},
        {"far off to the side", {500, 0, -100, 1}, 5, false, false},
        {"ahead, wholly under the kept side of y >= -20", {0, -40, -100, 1}, 5, true, false},
        {"ahead, touching the plane", {0, -24, -100, 1}, 5, true, true},
        {"ahead, above the plane", {0, 10, -100, 1}, 5, true, true},
    };
    for (const Case& c : cases) {
        // The plane keeps points with y + 20 >= 0. A sphere of radius 5 at y = -40 has its top at
        // -35 and is cut away whole, while at y = -24 the top is at -19, just inside the kept
        // side.
        scene.setClipPlane(c.clipped, 0, 1, 0, 20);
        EXPECT_EQ(scene.mayShow(c.center, c.radius), c.shows) << c.what;
        // With the flag set, even the spheres that were rejected above must pass. It is cleared
        // again below so that the next case is culled normally.
        scene.flags |= SCENE_NO_CULLING;
        EXPECT_TRUE(scene.mayShow(c.center, c.radius)) << c.what << ", with culling off";
        scene.flags &= ~SCENE_NO_CULLING;
    }
    // SetUp does not touch the clip plane, so it is switched off here for the tests that follow.
    scene.setClipPlane(false, 0, 0, 0, 0);
}

TEST(ViewpointFile, WrittenLinesReadBackAndBadLinesAreSkipped) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "moatlight-camera-test.dat";
    const GVec4f p(1.5f, -2.25f, 400.0f, 1), r(0.125f, -3.0f, 0.0f, 1);
    // Six decimals per number; both w values are left out and a speed of 1 is added as the seventh
    // number.
    EXPECT_EQ(formatViewpointLine(p, r), "1.500000 -2.250000 400.000000 0.125000 -3.000000 0.000000 1.000000\n");
    {
        // The inner block closes the stream, so the text is on disk before it is loaded.
        std::ofstream out(file);
        out << formatViewpointLine(p, r) << "this line is damaged\n1 2 3\n\n"
            << "7 8 9 0.1 0.2 0.3 2.5\n"
            << "1 2 3 4 5 6 7 8\n"           // an eighth number
            << "1 2 3 4 5 6 7 speed\n";      // text after the seventh
    }
    testing::internal::CaptureStderr();
    const std::vector<GViewpoint> list = loadViewpoints(file.string());
    // The four are the damaged text, the three numbers, the eight numbers and the line ending in a
    // word. The blank line is passed over without being counted.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(": 4 lines are not seven numbers; skipped"),
              std::string::npos);
    ASSERT_EQ(list.size(), 2u);
    // Exact comparison is fine here, because 1.5, -2.25, 0.125 and -3 have short binary forms that
    // survive six decimals.
    EXPECT_EQ(list[0].position.x, 1.5f);
    EXPECT_EQ(list[0].position.y, -2.25f);
    // The file has no w, and the loader leaves the position's w at 0, although the line was
    // written from a point with w = 1.
    EXPECT_EQ(list[0].position.w, 0.0f);
    EXPECT_EQ(list[0].rotation.y, -3.0f);
    EXPECT_EQ(list[0].speed, 1.0f);
    EXPECT_EQ(list[1].speed, 2.5f);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadViewpoints((file.string() + ".missing")).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: cannot read " + file.string() + ".missing"),
              std::string::npos);
    std::filesystem::remove(file);
}

TEST(ViewpointFile, NonFiniteNumbersAndNegativeSpeedsAreSkippedWithAWarning) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "moatlight-camera-bad.dat";
    {
        std::ofstream out(file);
        out << "1 2 3 0 0 0 1\n"
            << "nan 2 3 0 0 0 1\n"
            << "1 inf 3 0 0 0 1\n"
            << "1 2 3 0 -infinity 0 1\n"
            << "1 2 3 0 0 0 -0.5\n"
            << "4 5 6 0 0 0 0\n";  // speed 0 holds the flight there: kept
    }
    testing::internal::CaptureStderr();
    const std::vector<GViewpoint> list = loadViewpoints(file.string());
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].position.x, 4.0f);
    EXPECT_EQ(list[1].speed, 0.0f);
    // Lines with seven numbers but an unusable value are each named by their line number, unlike
    // malformed lines, which are summed up in one count. The colon in the search keeps a longer
    // number from matching.
    for (int line = 2; line <= 5; ++line) {
        EXPECT_NE(warnings.find(file.string() + " line " + std::to_string(line) + ":"), std::string::npos) << warnings;
    }
    EXPECT_EQ(warnings.find(" line 1:"), std::string::npos);
    EXPECT_EQ(warnings.find(" line 6:"), std::string::npos);
    std::filesystem::remove(file);
}

TEST(ViewpointFile, WritingIgnoresTheUsersDecimalComma) {
    // The second locale is tried only when the first is not installed; a failed setlocale leaves
    // the current locale unchanged.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const std::string line = formatViewpointLine(GVec4f(0.5f, 0, 0, 1), GVec4f(0, 0, 0, 1));
    // Restored before the check, so a failure here does not leave a decimal comma in force for
    // later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(line, "0.500000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000\n");
}

// Not regular files are refused at once: a FIFO without a writer would hold the
// start for ever, /dev/zero would be read without end.
TEST(ViewpointFile, ANonRegularFileIsRefusedAtOnce) {
    const std::filesystem::path fifo = std::filesystem::temp_directory_path() / "moatlight-camera-fifo.dat";
    // mkfifo fails when the name already exists, for example after an interrupted run.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero"), std::string("/")}) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(loadViewpoints(path).empty()) << path;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: cannot read " + path + " ("), std::string::npos)
            << path;
        // Declared inside the loop, so each path has to supply its own reason.
        std::string why;
        EXPECT_EQ(appendViewpoint(path, GVec4f(1, 2, 3, 1), GVec4f(0, 0, 0, 1), why), -1) << path;
        EXPECT_FALSE(why.empty()) << path;
    }
    std::filesystem::remove(fifo);
}

// The number Enter reports is the one --viewpoint takes: damaged, blank and
// skipped lines do not count.
TEST(ViewpointFile, TheSavedNumberIsTheFlightsNumber) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "moatlight-camera-number.dat";
    {
        std::ofstream out(file);
        // Two of these lines count, as numbers 0 and 1, so the saved one becomes 2. Since the last
        // line has no break, the save has to start a new line first, or its numbers would run into
        // the old ones and both viewpoints would be lost.
        out << "1 2 3 0 0 0 1\n\ndamaged\n1 2 3 0 0 0 -1\n4 5 6 0 0 0 1";  // no break after the last line
    }
    std::string why;
    EXPECT_EQ(appendViewpoint(file.string(), GVec4f(7, 8, 9, 1), GVec4f(0, 0, 0, 1), why), 2) << why;
    testing::internal::CaptureStderr();
    const std::vector<GViewpoint> list = loadViewpoints(file.string());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].position.x, 7.0f);
    std::filesystem::remove(file);
}

namespace {

// The numbers two processes saving side by side were given, sorted: each
// child makes `saves` saves into path (from seed, when given).
std::vector<int> numbersSavedSideBySide(const std::string& path, int saves, const std::string& seed = "") {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        if (child == 0) {
            for (int i = 0; i < saves; ++i) {
                std::string why;
                const int number = appendViewpoint(path, GVec4f(float(i), 0, 0, 1), GVec4f(0, 0, 0, 1), why, seed);
                // A write this small goes into a pipe as one piece, so numbers from the two
                // children cannot mix.
                if (write(fds[1], &number, sizeof number) != sizeof number) _exit(2);
            }
            // Leaves without running the test program's exit handlers or flushing output buffers
            // copied from the parent.
            _exit(0);
        }
    }
    // The read below sees the end of the pipe only once every write end is closed. With the
    // parent's own copy open it would wait for ever.
    close(fds[1]);
    std::vector<int> numbers;
    for (int number = 0; read(fds[0], &number, sizeof number) == sizeof number;) numbers.push_back(number);
    close(fds[0]);
    // Waiting comes after reading, because a child blocked on a full pipe could not exit.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The order in which the processes take turns is not fixed, so only the set of numbers can be
    // compared.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

// Two demos saving into one file take turns: every line is kept and each
// number is reported once.
TEST(ViewpointFile, SavesFromTwoProcessesKeepEveryLineAndNumberEachOnce) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "moatlight-camera-shared.dat";
    std::filesystem::remove(file);
    constexpr int SAVES = 40;
    // Starting without a file, 2 * 40 saves must give 0 to 79, with no gap and no number twice.
    std::vector<int> expected(2 * SAVES);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(numbersSavedSideBySide(file.string(), SAVES), expected);
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadViewpoints(file.string()).size(), static_cast<size_t>(2 * SAVES));
    testing::internal::GetCapturedStderr();
    std::filesystem::remove(file);
}

// A user's first saves from two demos at once (no copy yet): the copy is made
// from the seed and appended to in one locked step, so neither line is lost.
TEST(ViewpointFile, TwoFirstSavesIntoAUsersCopyKeepBothLines) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "moatlight-first-save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string seed = (folder / "installed.dat").string(), copy = (folder / "copy.dat").string();
    { std::ofstream(seed) << "1 2 3 0 0 0 1\n4 5 6 0 0 0 1\n"; }
    constexpr int ROUNDS = 30;
    // Whether the two saves collide depends on timing, so the race is run many times, each time
    // from a missing copy.
    for (int round = 0; round < ROUNDS; ++round) {
        std::filesystem::remove(copy);
        // The seed's two lines take the numbers 0 and 1, leaving 2 and 3 for the new ones. A copy
        // made twice could wipe out a line or report a number again.
        ASSERT_EQ(numbersSavedSideBySide(copy, 1, seed), (std::vector<int>{2, 3})) << "round " << round;
        testing::internal::CaptureStderr();
        ASSERT_EQ(loadViewpoints(copy).size(), 4u) << "round " << round;
        testing::internal::GetCapturedStderr();
    }
    std::filesystem::remove_all(folder);
}

// The seed matters only while there is no copy: missing, the save says which
// file it could not read and leaves no empty copy; once the copy holds lines,
// saves go on without it.
TEST(ViewpointFile, AMissingSeedIsNamedAndLeavesNoCopy) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "moatlight-missing-seed";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string seed = (folder / "installed.dat").string(), copy = (folder / "copy.dat").string();
    std::string why;
    // The folder exists but holds neither file, so the failure comes from the seed and not from
    // the place the copy would go.
    EXPECT_EQ(appendViewpoint(copy, GVec4f(7, 8, 9, 1), GVec4f(0, 0, 0, 1), why, seed), -1);
    EXPECT_EQ(why, "cannot read " + seed + ": no such file");
    EXPECT_FALSE(std::filesystem::exists(copy));
    { std::ofstream(copy) << "1 2 3 0 0 0 1\n"; }
    // The seed is still missing, but the copy now has one line, so the save succeeds with number
    // 1.
    EXPECT_EQ(appendViewpoint(copy, GVec4f(7, 8, 9, 1), GVec4f(0, 0, 0, 1), why, seed), 1) << why;
    std::filesystem::remove_all(folder);
}
