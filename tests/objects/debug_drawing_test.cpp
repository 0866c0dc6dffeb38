// The wire drawings of bounding volumes and the camera frustum, read back from
// real frames, and the GL state they leave behind.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "math/GBoundingBox.h"
#include "objects/GCamera.h"
#include "render/GScene.h"
#include "shaders/GShaderRegistry.h"
#include "support/GlTestContext.h"

namespace {

// Counts the pixels where the given channel is above 200 and both others are below 60. The other
// two are found modulo 3: for channel 1 they are 2 and 0. White and grey pixels count for no
// channel, so a result above zero means a line of that pure colour.
int countColour(const OffscreenTarget& target, int channel) {
    int count = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const auto p = target.pixel(x, y);
            const bool strong = p[static_cast<size_t>(channel)] > 200;
            const bool others = p[static_cast<size_t>((channel + 1) % 3)] < 60 && p[static_cast<size_t>((channel + 2) % 3)] < 60;
            if (strong && others) ++count;
        }
    return count;
}

// Checks state that a later draw would inherit. The variables start with values other than the
// expected ones, so a query that writes nothing fails as well.
void expectNothingLeftEnabled() {
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    GLint enabled = 1;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

}  // namespace

class DebugDrawing : public ::testing::Test {
protected:
    // The context must exist before the target and the shader are made. The assertion on the
    // shader stops the test here, before its body could draw without it.
    void SetUp() override {
        ensureGlContext();
        target = std::make_unique<OffscreenTarget>(128, 128);
        testing::internal::CaptureStdout();
        GShaderRegistry::instance()->addShader("cg_basicgreen", "Data\\CG\\basicgreen.glfx", 0x41);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(GShaderRegistry::instance()->getShader("cg_basicgreen"), nullptr);
        camera.setPerspective(60, 1.0f, 1, 1000);
        camera.setPosition({0, 0, 10, 1});
        GScene& scene = GScene::instance();
        scene.cameras = {&camera};
        scene.currentCamera = 0;
        scene.flags = 0;
        // Black everywhere is what countColour and the check of the box's middle start from; depth
        // is off so that only the colours matter.
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The scene outlives the fixture, so the pointer to its camera must go first.
    void TearDown() override { GScene::instance().cameras.clear(); }

    std::unique_ptr<OffscreenTarget> target;
    GCamera camera;
};

TEST_F(DebugDrawing, BoxDrawsRedLinesAroundItsCorners) {
    GBoundingBox box;
    box.transformedMin = {-2, -2, -2, 1};
    box.transformedMax = {2, 2, 2, 1};
    box.computeCorners();
    box.draw(&camera.view, nullptr);
    EXPECT_GT(countColour(*target, 0), 100);
    // Only lines: the middle of the box stays black.
    const auto middle = target->pixel(64, 64);
    EXPECT_EQ(middle[0], 0);
    expectNothingLeftEnabled();
}

TEST_F(DebugDrawing, SphereDrawsAGreenCube) {
    GBoundingSphere sphere;
    sphere.center = {1, 0, 0, 1};
    sphere.radius = 1.5f;
    sphere.draw(&camera.view);
    const int green = countColour(*target, 1);
    EXPECT_GT(green, 100);
    // The cube sits right of the centre: more green on the right half.
    int right = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 64; x < 128; ++x) right += target->pixel(x, y)[1] > 200 ? 1 : 0;
    // The sphere spans x from -0.5 to 2.5, so some lines fall on the left: more than half is asked
    // for, not all.
    EXPECT_GT(right, green / 2);
    expectNothingLeftEnabled();
}

TEST_F(DebugDrawing, LinesShowThroughWhatStandsInFront) {
    // A depth buffer as if a wall stood right before the camera everywhere.
    glEnable(GL_DEPTH_TEST);
    // Depth 0 is the nearest value, so under the default GL_LESS comparison no fragment could
    // pass.
    glClearDepth(0.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    GBoundingSphere sphere;
    sphere.radius = 1.5f;
    sphere.draw(&camera.view);
    // SetUp clears the depth buffer without choosing a value, so a 0 left here would reach later
    // clears in the same context.
    glClearDepth(1.0);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // the pass puts the depth test back
    glDisable(GL_DEPTH_TEST);
    EXPECT_GT(countColour(*target, 1), 100);
}

TEST_F(DebugDrawing, WireframeModeKeepsLines) {
    GScene::instance().flags = 0x8000;
    GBoundingSphere sphere;
    sphere.radius = 1;
    sphere.draw(&camera.view);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    // With flag 0x8000 the draw leaves line mode on, and SetUp resets the flags but not the
    // polygon mode.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

TEST_F(DebugDrawing, CameraOutlineAppears) {
    GCamera shown;
    shown.setPerspective(40, 1, 5, 20);
    shown.setPosition({0, 0, 0, 1});
    // The outline belongs to the second camera, but is seen through the fixture's view from z =
    // 10.
    shown.render(0, 0, &camera.view, nullptr, 0);
    EXPECT_GT(countColour(*target, 0), 50);
    GLint mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}
