// Opens the real window on the private Xvfb display and reads back the fixed
// GL state and a rendered frame.
#include <gtest/gtest.h>

#include <iostream>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/GApplication.h"
#include "platform/ScreenCapture.h"
#include "render/FrameFlags.h"

// Checks the application's window for its size, OpenGL state, cleared frame and stored times. The
// window is opened once for the suite on the GApplication singleton, and the tests share it
// together with its GL context. What one test changes there reaches the next, so the render test
// puts the clear colour and the capture pointer back after use.
class WindowState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GApplication& app = GApplication::instance();
        app.flags = APP_SHOW_FPS;  // openWindow must clear it
        ASSERT_EQ(app.openWindow("moatlight test", false, std::cout), 0);
    }
};

TEST_F(WindowState, WindowFieldsAndContext) {
    const GApplication& app = GApplication::instance();
    EXPECT_EQ(app.width, 1280);
    EXPECT_EQ(app.height, 1024);
    EXPECT_EQ(app.flags, 0);
    ASSERT_NE(app.window(), nullptr);
    EXPECT_EQ(glfwGetInputMode(app.window(), GLFW_CURSOR), GLFW_CURSOR_DISABLED);
    // Fixed-function calls must work: a compatibility (not core) context.
    GLint profile = 0;
    // A context that does not know this query leaves the initial 0 in place, which also counts as
    // not core.
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    EXPECT_NE(glGenFramebuffers, nullptr);  // GLEW loaded the entry points
}

TEST_F(WindowState, FixedGlState) {
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 1280);
    EXPECT_EQ(viewport[3], 1024);

    float projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The aspect 1.25 is 1280 / 1024, so element 0 is 1 / (1.25 * tan 30°), about 1.386, and
    // element 5 about 1.732.
    const glm::mat4 expected = glm::perspective(glm::radians(60.0f), 1.25f, 1.0f, 5000.0f);
    const float* e = glm::value_ptr(expected);  // both column-major
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], e[i], 1e-5f) << "element " << i;
    }
    float modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int i = 0; i < 16; ++i) {
        // Elements 0, 5, 10 and 15 are the diagonal, so this expects the identity.
        EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }

    GLint value = 0;
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    // The query writes two values, for front and back faces, so the array needs both places.
    GLint polygonMode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.0f);
    EXPECT_EQ(clear[1], 0.0f);
    EXPECT_EQ(clear[2], 0.0f);
    EXPECT_EQ(clear[3], 1.0f);
}

TEST_F(WindowState, RenderClearsTheFrameToBlack) {
    GApplication& app = GApplication::instance();
    // Paint the back buffer first so that the clear has something to undo.
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is context state and would stay magenta. With black set again, magenta in
    // the frame can only mean that render() did not clear it.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);

    // The application's one capture reads the finished frame before its swap.
    struct Reader final : FrameCapture {
        CapturedImage frame;
        int calls = 0;
        void captureFinishedFrame(GApplication& app) override {
            frame = captureFramebuffer(app.width, app.height);
            ++calls;
        }
    } reader;
    app.capture = &reader;
    EXPECT_EQ(app.render(1.0, 0.016), 0);
    // The reader is a local, so the singleton must not keep its address. The EXPECT above, unlike
    // an ASSERT, lets control get here after a failure.
    app.capture = nullptr;
    EXPECT_EQ(reader.calls, 1);
    const CapturedImage& frame = reader.frame;
    ASSERT_EQ(frame.width, 1280);
    for (const auto& [x, y] : {std::pair{0, 0}, {640, 512}, {1279, 1023}, {17, 900}}) {
        const std::uint8_t* p = frame.pixel(x, y);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 0);
    }
}

TEST_F(WindowState, UpdateStoresTheFrameTimes) {
    GApplication& app = GApplication::instance();
    EXPECT_EQ(app.update(12.5, 0.02), 0);
    EXPECT_EQ(app.time, 12.5);
    // 0.02 has no exact float form, so this exact comparison also requires the time to be kept as
    // a double.
    EXPECT_EQ(app.frameTime, 0.02);
}
