// The demo's scene set-up, the frame driver with fixed frame times, and the
// input handling driven through its seams.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>

#include "app/DebugKeys.h"
#include "app/FpsText.h"
#include "app/FrameDriver.h"
#include "app/GApplication.h"
#include "app/Input.h"
#include "app/SceneSetup.h"
#include "hud/GTextRenderer.h"
#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"
#include "support/GlTestContext.h"

namespace {

// Held keys and a cursor the test sets.
class ScriptedInput final : public InputSource {
public:
    bool isKeyDown(int key) override { return held.count(key) != 0; }
    void cursorPosition(int& x, int& y) override {
        x = cursorX;
        y = cursorY;
    }
    std::set<int> held;
    int cursorX = 0, cursorY = 0;
};

void expectAt(GModelInstance* instance, float x, float y, float z) {
    EXPECT_FLOAT_EQ(instance->modelPosition.x, x);
    EXPECT_FLOAT_EQ(instance->modelPosition.y, y);
    EXPECT_FLOAT_EQ(instance->modelPosition.z, z);
}

}  // namespace

class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureGlContext();
        GScene& scene = GScene::instance();
        static GCamera main;
        main.setPerspective(60, 1.25f, 1, 5000);
        scene.cameras = {&main};
        scene.setCurrentCamera(&main);
        testing::internal::CaptureStdout();
        ASSERT_EQ(setUpScene(), 0);  // from the build folder's Data and camera.dat
        testing::internal::GetCapturedStdout();
    }
    GScene& scene = GScene::instance();
};

TEST_F(Demo, SceneSetUp) {
    ASSERT_EQ(scene.instances.size(), 10u);
    EXPECT_EQ(scene.instances[0]->meshDrawInfo.size(), 11u);  // the castle first
    EXPECT_EQ(scene.grids.size(), 2u);
    EXPECT_EQ(scene.lights.size(), 1u);
    EXPECT_EQ(scene.cameras.size(), 1u);
    EXPECT_EQ(scene.lightOrbitScale, 2250.0f);
    EXPECT_GE(scene.viewpoints.size(), 22u);
    // The castle instance leaves out both waters and the hidden helper.
    const auto& castle = scene.instances[0]->meshDrawInfo;
    EXPECT_FALSE(castle[0].visible);
    EXPECT_FALSE(castle[1].visible);
    EXPECT_FALSE(castle[5].visible);
    EXPECT_TRUE(castle[2].visible);
    expectAt(scene.instances[1], 70, -148, -105);
    expectAt(scene.instances[3], 110, -148, -105);
    expectAt(scene.instances[9], 110, -148, -145);
    for (size_t i = 1; i < 10; ++i) {
        EXPECT_EQ(scene.instances[i]->animationState->currentAnimation, nullptr) << i;
        EXPECT_EQ(scene.instances[i]->skeleton->scale, 0.2f);
        EXPECT_NEAR(scene.instances[i]->modelRotation.y, 1.5707964f, 1e-7f);
    }
    const GVec4f camera = scene.cameras[0]->getPosition();
    EXPECT_EQ(camera.z, 400.0f);
}

TEST_F(Demo, FrameDriverStartsCharactersAndMovesTheBlock) {
    FrameDriver driver(GScene::instance().quality.antiAliasing);
    EXPECT_EQ(scene.flags, SCENE_DRAW_SKYBOX | SCENE_DRAW_GRIDS);
    driver.pathActive = false;  // the viewpoint stays where the test puts it
    scene.currentViewpoint = 0;
    driver.advance(0.25);
    // The first frame moves the block to entry 0 at once.
    expectAt(driver.instanceList[1], -70, -148, 215);
    expectAt(driver.instanceList[4], -70, -148, 195);
    expectAt(driver.instanceList[9], -30, -148, 175);
    EXPECT_EQ(driver.instanceList[1]->modelRotation.y, 0.0f);
    // One character starts in every frame whose gathered time passes 0.3 s, in index order.
    std::vector<size_t> started;
    for (int frame = 0; frame < 20; ++frame) {
        driver.advance(0.25);
        for (size_t i = 1; i < 10; ++i) {
            if (driver.instanceList[i]->animationState->currentAnimation != nullptr &&
                std::find(started.begin(), started.end(), i) == started.end()) {
                started.push_back(i);
            }
        }
    }
    EXPECT_EQ(started, (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(driver.instanceList[0]->animationState, nullptr);  // the castle never starts
    // A viewpoint outside the table leaves the block; viewpoint 6 moves it and turns it.
    scene.currentViewpoint = 1;
    driver.advance(0.01);
    expectAt(driver.instanceList[1], -70, -148, 215);
    scene.currentViewpoint = 6;
    driver.advance(0.01);
    expectAt(driver.instanceList[1], 70, -148, -135);
    EXPECT_NEAR(driver.instanceList[1]->modelRotation.y, 1.5707964f, 1e-7f);
    scene.currentViewpoint = 0;

    // An instance the scene removes leaves the driver's list before the next frame
    // touches it (the scene deletes it; the driver must hold no pointer to it).
    GModelInstance* removed = driver.instanceList[9];
    scene.instances.erase(std::find(scene.instances.begin(), scene.instances.end(), removed));
    driver.advance(0.01);
    EXPECT_EQ(driver.instanceList.size(), 9u);
    EXPECT_EQ(std::find(driver.instanceList.begin(), driver.instanceList.end(), removed), driver.instanceList.end());
    scene.instances.push_back(removed);  // the fixture's scene stays whole for the next tests
}

// A jump (the panel's) starts the flight at a viewpoint with the camera on
// it and the block of dancers where the flight leaves it there: at the latest
// place the flight moved it to, turned as it was. The last viewpoint ends
// the flight: the panel's range stops one before it.
TEST_F(Demo, AJumpPlacesTheCameraAndTheDancersAsTheFlightWould) {
    FrameDriver driver(GScene::instance().quality.antiAliasing);
    GCamera& camera = *scene.getCurrentCamera();
    const GVec4f keptPosition = camera.getPosition(), keptRotation = camera.getRotation();
    const int last = static_cast<int>(scene.viewpoints.size()) - 2;
    EXPECT_EQ(FrameDriver::lastJumpViewpoint(), last);
    EXPECT_FALSE(driver.jumpTo(last + 1));
    EXPECT_FALSE(driver.jumpTo(-1));
    struct Case {
        int viewpoint;
        float x, z, turn;
    } cases[] = {
        {.viewpoint = 1, .x = -70, .z = 215, .turn = 0},
        {.viewpoint = 10, .x = 70, .z = -135, .turn = 1.5707964f},
        {.viewpoint = 16, .x = -60, .z = 105, .turn = 1.5707964f},
        {.viewpoint = last, .x = -70, .z = 215, .turn = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewpoint);
        driver.pathActive = false;
        scene.pathPosition = 0.5;  // mid-way somewhere: the jump starts the flight at the viewpoint itself
        ASSERT_TRUE(driver.jumpTo(c.viewpoint));
        EXPECT_TRUE(driver.pathActive);
        EXPECT_EQ(scene.pathPosition, 0.0);
        EXPECT_EQ(scene.currentViewpoint, static_cast<unsigned>(c.viewpoint));
        const GViewpoint& at = scene.viewpoints[static_cast<size_t>(c.viewpoint)];
        EXPECT_NEAR(camera.getPosition().x, at.position.x, 1e-3f);
        EXPECT_NEAR(camera.getPosition().z, at.position.z, 1e-3f);
        expectAt(driver.instanceList[1], c.x, -148, c.z);
        expectAt(driver.instanceList[9], c.x + 40, -148, c.z - 40);
        EXPECT_NEAR(driver.instanceList[5]->modelRotation.y, c.turn, 1e-7f);
        // The next frame moves nothing more: the flight's own move is already made.
        driver.advance(0.0);
        expectAt(driver.instanceList[1], c.x, -148, c.z);
    }
    // The fixture's scene as the next tests expect it: the camera where it was, the flight at its start.
    camera.setPosition(keptPosition);
    camera.setRotation(keptRotation);
    scene.currentViewpoint = 0;
    scene.pathPosition = 0.0;
}

TEST_F(Demo, FpsText) {
    struct Case {
        double frameTime;
        const char* text;
    };
    for (const Case& c : {Case{1.0 / 60.0, "60 fps"}, Case{0.5, "2 fps"}, Case{1.0 / 143.7, "144 fps"}}) {
        EXPECT_EQ(formatFps(c.frameTime), c.text);
    }
}

TEST_F(Demo, EverySwitchOfTheKeyTableTurnsOnAndOffWithItsMessages) {
    GTextRenderer::instance().messages.clear();
    const int flags = scene.flags;
    const int appFlags = GApplication::instance().flags;
    int switches = 0;
    for (const DebugKey& row : debugKeys()) {
        if (!row.isSwitch()) continue;
        ++switches;
        SCOPED_TRACE(row.name);
        // A switch is worded for what it turns on: anti-aliasing and culling are on as the demo starts.
        const bool startsOn = row.isOn();
        EXPECT_EQ(startsOn, row.key == GLFW_KEY_F5 || row.key == GLFW_KEY_F8);
        testing::internal::CaptureStdout();
        onKey(row.key, GLFW_PRESS);
        EXPECT_EQ(row.isOn(), !startsOn);
        if (row.key == GLFW_KEY_F3) {
            GLint mode[2] = {};
            glGetIntegerv(GL_POLYGON_MODE, mode);
            EXPECT_EQ(mode[0], GL_LINE);
        }
        // The panel sets a switch to where it already is: nothing is said.
        setDebugSwitch(row, !startsOn);
        onKey(row.key, GLFW_PRESS);
        EXPECT_EQ(row.isOn(), startsOn);
        const char* first = startsOn ? row.whenOff : row.whenOn;
        const char* second = startsOn ? row.whenOn : row.whenOff;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(first) + "\n" + second + "\n");
        EXPECT_STREQ(GTextRenderer::instance().messages.back(), second);
    }
    EXPECT_EQ(scene.flags & (SCENE_NO_ANTIALIASING | SCENE_NO_CULLING), 0) << "the F5 and F8 rows keep their bits' meaning";
    EXPECT_EQ(switches, 10);  // F2 to F10 and the panel's Tab
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(scene.flags, flags);
    EXPECT_EQ(GApplication::instance().flags, appFlags);

    // The actions: F1 asks for one recompilation, F12 for one screenshot.
    onKey(GLFW_KEY_F1, GLFW_PRESS);
    EXPECT_EQ(GApplication::instance().flags, appFlags ^ APP_RECOMPILE_SHADERS);
    GApplication::instance().flags = appFlags;
    GApplication::instance().screenshotRequested = false;
    onKey(GLFW_KEY_F12, GLFW_PRESS);
    EXPECT_TRUE(GApplication::instance().screenshotRequested);
    GApplication::instance().screenshotRequested = false;

    testing::internal::CaptureStdout();
    scene.currentViewpoint = 3;
    onKey(GLFW_KEY_DELETE, GLFW_PRESS);
    onKey(GLFW_KEY_F13, GLFW_PRESS);  // a key without a job
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Moving camera from point #3 to point #4\n");
    scene.currentViewpoint = 0;
}

TEST_F(Demo, EnterAppendsTheCameraPose) {
    TempDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    scene.cameras[0]->setPosition({1.5f, 2, 3, 1});
    onKey(GLFW_KEY_ENTER, GLFW_PRESS);
    onKey(GLFW_KEY_ENTER, GLFW_PRESS);
    std::filesystem::current_path(previous);
    std::ifstream file(dir.path("camera.dat"));
    std::string first, second;
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(first.substr(0, 28), "1.500000 2.000000 3.000000 0");
    EXPECT_EQ(second, first);
    file.close();  // an open file is not replaced on Windows
    // Saved, it says so on standard output; not saved, on standard error with why.
    TempDir blocked;
    std::filesystem::create_directory(blocked.path("camera.dat"));
    std::filesystem::current_path(blocked.path(""));
    const auto enterSays = [](const std::string& folder) {
        std::filesystem::current_path(folder);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        onKey(GLFW_KEY_ENTER, GLFW_PRESS);
        const std::string out = testing::internal::GetCapturedStdout();
        return std::pair{out, testing::internal::GetCapturedStderr()};
    };
    const auto [notSavedOut, notSavedErr] = enterSays(blocked.path(""));
    EXPECT_EQ(notSavedOut, "");
    EXPECT_EQ(notSavedErr.rfind("Could not save the viewpoint to camera.dat (", 0), 0u) << notSavedErr;
    const auto [savedOut, savedErr] = enterSays(dir.path(""));
    std::filesystem::current_path(previous);
    EXPECT_EQ(savedOut, "Saved viewpoint 2 to camera.dat\n");
    EXPECT_EQ(savedErr, "");
    scene.cameras[0]->setPosition({0, 0, 400, 1});
}

TEST_F(Demo, HeldKeysAndMouse) {
    GApplication& app = GApplication::instance();
    ScriptedInput input;
    app.input = &input;
    app.cameraSpeed = 150;
    app.mouseX = app.mouseY = app.previousMouseX = app.previousMouseY = 0;
    GCamera& camera = *scene.cameras[0];
    camera.setPosition({0, 0, 0, 1});
    camera.setRotation({0, 0, 0, 1});

    // Page Up held for 60 frames: +60 and 60 lines; both held: unchanged, two lines a frame.
    input.held = {GLFW_KEY_PAGE_UP};
    testing::internal::CaptureStdout();
    for (int i = 0; i < 60; ++i) app.processInput(0.0);
    EXPECT_EQ(app.cameraSpeed, 210.0f);
    input.held = {GLFW_KEY_PAGE_UP, GLFW_KEY_PAGE_DOWN};
    app.processInput(0.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(app.cameraSpeed, 210.0f);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 62);
    EXPECT_NE(out.find("Camera speed at 211\nCamera speed at 210\n"), std::string::npos);

    // Movement: forward is -z, right is +x; speed times frame time.
    app.cameraSpeed = 10;
    struct Case {
        int key;
        float x, z;
    };
    for (const Case& c : {Case{GLFW_KEY_UP, 0, -5}, Case{GLFW_KEY_DOWN, 0, 5}, Case{GLFW_KEY_LEFT, -5, 0},
                          Case{GLFW_KEY_RIGHT, 5, 0}}) {
        camera.setPosition({0, 0, 0, 1});
        input.held = {c.key};
        app.processInput(0.5);
        EXPECT_NEAR(camera.getPosition().x, c.x, 1e-5f);
        EXPECT_NEAR(camera.getPosition().z, c.z, 1e-5f);
    }
    app.cameraSpeed = 0;  // a speed of 0 stops the movement
    app.processInput(0.5);
    EXPECT_NEAR(camera.getPosition().x, 5.0f, 1e-5f);

    // Mouse: the first frame turns by the distance from the corner; right lowers y, down lowers x.
    input.held.clear();
    input.cursorX = 100;
    input.cursorY = 50;
    camera.setRotation({0, 0, 0, 1});
    app.mouseX = app.mouseY = 0;
    app.processInput(0.0);
    EXPECT_NEAR(camera.getRotation().y, -0.1f, 1e-6f);
    EXPECT_NEAR(camera.getRotation().x, -0.05f, 1e-6f);
    app.processInput(0.0);  // the cursor did not move: no turn
    EXPECT_NEAR(camera.getRotation().y, -0.1f, 1e-6f);
    // The control panel open: the mouse works the panel, not the view; closed
    // again, the cursor's way back is no turn either; then it looks again.
    app.panel.setOpen(true);
    input.cursorX = 400;
    app.processInput(0.0);
    EXPECT_NEAR(camera.getRotation().y, -0.1f, 1e-6f);
    app.panel.setOpen(false);
    input.cursorX = 100;
    app.processInput(0.0);
    EXPECT_NEAR(camera.getRotation().y, -0.1f, 1e-6f);
    input.cursorX = 90;
    app.processInput(0.0);
    EXPECT_NEAR(camera.getRotation().y, -0.09f, 1e-6f);
    // The window taking the focus recentres the cursor: the frames until it
    // has settled turn nothing, the next one turns again.
    glfwFocusCallback(app.window(), GLFW_TRUE);
    for (const int x : {480, 470}) {
        input.cursorX = x;
        app.processInput(0.0);
        EXPECT_NEAR(camera.getRotation().y, -0.09f, 1e-6f);
    }
    input.cursorX = 480;
    app.processInput(0.0);
    EXPECT_NEAR(camera.getRotation().y, -0.1f, 1e-6f);
    app.input = nullptr;
    camera.setPosition({0, 0, 400, 1});
}

// The README's key table says what the key table does, row for row.
TEST(DebugKeyTable, TheReadmeListsEveryKeyAsTheTableDoes) {
    std::ifstream readme(std::string(MOATLIGHT_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(readme.good());
    // The README's rows whose key is one of the table's, in the README's order.
    std::vector<std::string> functionRows;
    for (std::string line; std::getline(readme, line);) {
        for (const DebugKey& row : debugKeys()) {
            if (line.rfind(std::string("| ") + row.name + " |", 0) == 0) functionRows.push_back(line);
        }
    }
    std::vector<std::string> expected;
    for (const DebugKey& row : debugKeys()) expected.push_back(std::string("| ") + row.name + " | " + row.action + " |");
    EXPECT_EQ(functionRows, expected);
}

namespace {

// Of a 160 x 128 view from the current camera, the share of pixels whose
// surface lies nearer than `near` along the view's axis.
double nearShare(GScene& scene, float near) {
    constexpr int W = 160, H = 128;
    if (GShaderRegistry::instance()->getShader(effect_keys::SHADOW) == nullptr) {
        testing::internal::CaptureStdout();
        GShaderRegistry::instance()->loadShaders();
        testing::internal::GetCapturedStdout();
    }
    const OffscreenTarget target(W, H);
    target.bind();
    glClear(GL_DEPTH_BUFFER_BIT);
    const int flags = scene.flags;
    scene.flags = 0;  // surfaces only: no sky, no water
    scene.renderObjects(PASS_SHADOW, 1.0, 0.0);
    scene.flags = flags;
    std::vector<float> depths(W * H);
    glReadPixels(0, 0, W, H, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    const GMatrix16& projection = scene.getCurrentCamera()->projection;
    int nearCount = 0;
    for (float d : depths) {
        const float distance = projection.m[11] / (d * 2.0f - 1.0f + projection.m[10]);
        if (d < 1.0f && distance < near) ++nearCount;
    }
    return static_cast<double>(nearCount) / (W * H);
}

}  // namespace

// No framing of the opening flight is filled by a surface close to the
// camera (once a gate leaf and a tower wall a few units away did): at every
// viewpoint what lies within 35 units covers at most a fifth of the frame.
TEST_F(Demo, TheFlightsFramingsLeaveNoNearSurfaceOverAFifthOfTheFrame) {
    FrameDriver driver(GScene::instance().quality.antiAliasing);
    GCamera& camera = *scene.getCurrentCamera();
    const GVec4f keptPosition = camera.getPosition(), keptRotation = camera.getRotation();
    constexpr float NEAR = 35.0f;        // a surface this close fills the frame out of all proportion
    constexpr double MOST_OF_FRAME = 0.2;  // what it may cover
    for (int viewpoint = 0; viewpoint <= FrameDriver::lastJumpViewpoint(); ++viewpoint) {
        ASSERT_TRUE(driver.jumpTo(viewpoint));
        EXPECT_LE(nearShare(scene, NEAR), MOST_OF_FRAME) << "viewpoint " << viewpoint;
    }
    camera.setPosition(keptPosition);
    camera.setRotation(keptRotation);
    scene.currentViewpoint = 0;
    scene.pathPosition = 0.0;
}
