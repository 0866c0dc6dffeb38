// Instances drawn with the real effects: skinned vertices land where the bone
// matrices put them, and a hidden mesh is never drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "Image.h"
#include "TgaWriter.h"
#include "models/GModelInstance.h"
#include "models/GModelLoader.h"
#include "objects/GCamera.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/GShaderRegistry.h"
#include "support/GlTestContext.h"

namespace {

std::string fixture(const std::string& name) { return std::string(MOATLIGHT_SOURCE_DIR) + "/tests/data/" + name; }

// Lit pixels in a square around (x, y).
int litAround(const OffscreenTarget& target, int cx, int cy, int radius) {
    int lit = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const auto p = target.pixel(x, y);
            if (p[0] + p[1] + p[2] > 60) ++lit;
        }
    return lit;
}

class InstanceDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        testing::internal::CaptureStdout();
        for (const char* key : {"cg_skinningshader", "cg_shadowshader"}) {
            for (const auto& entry : GShaderRegistry::effectList()) {
                if (std::string(entry.key) == key) GShaderRegistry::instance()->addShader(entry.key, entry.fileName, 0x41);
            }
        }
        testing::internal::GetCapturedStdout();
        target = std::make_unique<OffscreenTarget>(100, 100);
        // Looking down -z from z = 10: the world square x, y in [-5, 5] fills the view.
        camera.setPerspective(2.0f * 26.565f, 1.0f, 1, 100);
        camera.setPosition({0, 0, 10, 1});
        GScene& scene = GScene::instance();
        scene.cameras = {&camera};
        scene.currentCamera = 0;
        scene.flags = 0;
        scene.shadowTarget.depth = 0;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { GScene::instance().cameras.clear(); }
    // Pixel column/row of a world point on the z = 0 plane.
    static int pixelOf(float world) { return static_cast<int>(50.0f + world * 10.0f); }

    std::unique_ptr<OffscreenTarget> target;
    GCamera camera;
};

}  // namespace

TEST_F(InstanceDrawing, SkinnedVerticesFollowTheBones) {
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("skinned_tree.x"), 1.0f, 0);
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    instance.render(0, 0, &camera.view, nullptr, 0);
    // The quad spans x 0.5..1.5, y 1.5..2.5 around (1, 2).
    EXPECT_GT(litAround(*target, pixelOf(1), pixelOf(2), 3), 40);
    EXPECT_EQ(litAround(*target, pixelOf(1), pixelOf(-2), 3), 0);

    // Turn the root bone half round about z at its joint (1, 0, 0). The passes
    // draw the pose the frame's update built its matrices from: until the next
    // update the quad stays; after it, it goes to (1, -2).
    GBone* root = instance.skeleton->rootBone;
    root->angles = {0, 0, std::numbers::pi_v<float>, 0};
    root->updateTransforms(nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    instance.render(0, 0, &camera.view, nullptr, 0);
    EXPECT_GT(litAround(*target, pixelOf(1), pixelOf(2), 3), 40);
    instance.buildBoneMatrices();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    instance.render(0, 0, &camera.view, nullptr, 0);
    EXPECT_EQ(litAround(*target, pixelOf(1), pixelOf(2), 3), 0);
    EXPECT_GT(litAround(*target, pixelOf(1), pixelOf(-2), 3), 40);

    // The root offset moves every bone: back to upright, three units to the left.
    root->angles = {0, 0, 0, 0};
    root->rootOffset = {-3, 0, 0, 1};
    root->updateTransforms(nullptr);
    instance.buildBoneMatrices();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    instance.render(0, 0, &camera.view, nullptr, 0);
    EXPECT_GT(litAround(*target, pixelOf(-2), pixelOf(2), 3), 40);
    delete layout;
}

// The shadow pass draws a skinned model in its pose as well: the light's depth
// lands where the bone matrices put the vertices, so shadows dance with the
// dwarves.
TEST_F(InstanceDrawing, TheShadowPassDrawsThePose) {
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("skinned_tree.x"), 1.0f, 0);
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    // Pixels in a square around (x, y) that the pass wrote depth to.
    const auto depthAround = [&](int cx, int cy) {
        target->bind();
        std::vector<float> depth(7 * 7);
        glReadPixels(cx - 3, cy - 3, 7, 7, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        return static_cast<int>(std::count_if(depth.begin(), depth.end(), [](float d) { return d < 1.0f; }));
    };
    instance.render(0, 0, &camera.view, nullptr, PASS_SHADOW);
    EXPECT_GT(depthAround(pixelOf(1), pixelOf(2)), 40);
    EXPECT_EQ(depthAround(pixelOf(1), pixelOf(-2)), 0);
    // The root bone turned half round about z: the quad's depth moves to (1, -2).
    GBone* root = instance.skeleton->rootBone;
    root->angles = {0, 0, std::numbers::pi_v<float>, 0};
    root->updateTransforms(nullptr);
    instance.buildBoneMatrices();  // the next frame's update
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    instance.render(0, 0, &camera.view, nullptr, PASS_SHADOW);
    EXPECT_EQ(depthAround(pixelOf(1), pixelOf(2)), 0);
    EXPECT_GT(depthAround(pixelOf(1), pixelOf(-2)), 40);
    delete layout;
}

// Seven white squares side by side, one mesh each (the sixth hidden), at half size.
GModelLayout* loadSevenSquares() {
    Image white(4, 4);
    for (Color& c : white.pixels) c = Color{1, 1, 1, 1};
    writeTga("pattern.tga", white);
    GModelLoader::instance()->importedMeshCount = 0;
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("seven_meshes.dae"), 0.5f, 0);
    std::filesystem::remove("pattern.tga");
    return layout;
}

TEST_F(InstanceDrawing, HiddenMeshIsSkippedInEveryPass) {
    GModelLayout* layout = loadSevenSquares();
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    instance.setPosition({-3.5f, 0, 0, 1});
    // Square i covers x from -3.5 + i to -3 + i after the scale. The colour pass
    // shows in colour, the shadow pass only in depth.
    for (int pass : {0, PASS_SHADOW}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        instance.render(0, 0, &camera.view, nullptr, pass);
        for (int i = 0; i < 7; ++i) {
            const int x = pixelOf(-3.25f + static_cast<float>(i)), y = pixelOf(0.25f);
            float depth = 1.0f;
            glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
            const int lit = pass == 0 ? litAround(*target, x, y, 1) : (depth < 1.0f ? 1 : 0);
            if (i == 5) {
                EXPECT_EQ(lit, 0) << "pass " << pass;
            } else {
                EXPECT_GT(lit, 0) << "square " << i << " pass " << pass;
            }
        }
    }
    delete layout;
}

// A model that does not animate is culled mesh by mesh: a square that lies
// wholly on the side the pass's clip plane cuts away, or outside the view, is
// not sent to the GL at all (counted as primitives generated); F8 sends all.
TEST_F(InstanceDrawing, StillMeshesThatCannotShowAreNotDrawn) {
    GModelLayout* layout = loadSevenSquares();
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    instance.setPosition({-3.5f, 0, 0, 1});
    GScene& scene = GScene::instance();
    const auto primitives = [&] {
        GLuint query = 0;
        glGenQueries(1, &query);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        instance.render(0, 0, &camera.view, nullptr, 0);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        return count;
    };
    // Six squares of two triangles show (the sixth mesh is a hidden helper).
    EXPECT_EQ(primitives(), 12u);
    // Kept where x >= 0: squares 0 to 2 lie wholly at x < 0; square 3 ends at 0.
    scene.setClipPlane(true, 1, 0, 0, 0);
    EXPECT_EQ(primitives(), 6u);
    scene.flags |= SCENE_NO_CULLING;
    EXPECT_EQ(primitives(), 12u);
    scene.flags &= ~SCENE_NO_CULLING;
    scene.setClipPlane(false, 0, 0, 0, 0);
    // The camera moved right sees x from 3 to 13: only square 6 (x 2.5 to 3) reaches in.
    camera.setPosition({8, 0, 10, 1});
    EXPECT_EQ(primitives(), 2u);
    camera.setPosition({0, 0, 10, 1});
    delete layout;
}
