// The passes of a frame: targets, cameras, culling, grids, water, blur routing,
// the sky box and live recompilation.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <algorithm>

#include "hud/GTextRenderer.h"
#include "models/Animation.h"
#include "objects/GLightSource.h"
#include "objects/GSkyBox.h"
#include "objects/GTextureCache.h"
#include "platform/GlResources.h"
#include "platform/ImageReader.h"
#include "render/FrameFlags.h"
#include "render/GWaterGrid.h"
#include "render/QualitySettings.h"
#include "render/RenderTarget.h"
#include "render/frame_fixture.h"
#include "shaders/GcgShader.h"

namespace {

// Remembers the pass flags of every draw.
class CountingGrid final : public GGrid {
public:
    int render(double, double, const GMatrix16*, const GMatrix16*, int flags) override {
        passes.push_back(flags);
        return 0;
    }
    std::vector<int> passes;
};

std::vector<std::uint8_t> readTexture(GLuint texture, int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w * h * 4));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A texture's values as floats: `channels` a texel in `format` (GL_RGB, GL_DEPTH_COMPONENT).
std::vector<float> readFloats(GLuint texture, int w, int h, GLenum format, int channels) {
    std::vector<float> values(static_cast<size_t>(w * h * channels));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return values;
}

// The fixture's plane at y = 0 made a water surface of the scene with
// 512-texel images, and the block above it the scene's one instance; taken
// out of the scene again at the end.
struct WaterOverPlane {
    explicit WaterOverPlane(const std::string& path)
        : layout(GModelLoader::instance()->loadModel(path, 1.0f, 0)), water(new GWaterGrid(layout->meshes[0], 512)),
          block(layout) {
        GScene::instance().addGrid(water);
        GScene::instance().addModelInstance(&block);
    }
    ~WaterOverPlane() {
        GScene::instance().grids.clear();
        GScene::instance().instances.clear();
        delete water;
        delete layout;
    }
    GModelLayout* layout;
    GWaterGrid* water;
    GModelInstance block;
};

int countRed(const std::vector<std::uint8_t>& pixels) {
    int red = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) red += (pixels[i] > pixels[i + 1] + 60) ? 1 : 0;
    return red;
}

// What a query of `target` counts while `draw` runs (primitives, samples).
GLuint countWhile(GLenum target, const std::function<void()>& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(target, query);
    draw();
    glEndQuery(target);
    GLuint count = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

}  // namespace

class Passes : public FrameFixture {
protected:
    // A box over a plane that is also a water surface, lit from high above.
    GWaterGrid* boxOverWater() {
        GScene& scene = GScene::instance();
        ownLayout.reset(GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0));
        GModelLayout* layout = ownLayout.get();
        ownBox = std::make_unique<GModelInstance>(layout);
        scene.addModelInstance(ownBox.get());
        ownWater = std::make_unique<GWaterGrid>(layout->meshes[0], GScene::instance().quality.waterImageSize);
        scene.addGrid(ownWater.get());
        scene.createLights({GVec4f(0, 2000, 1, 1)}, {GVec4f(1, 1, 1, 1)});
        return ownWater.get();
    }
    std::unique_ptr<GModelLayout> ownLayout;  // outlives the instance and the water that use its meshes
    std::unique_ptr<GModelInstance> ownBox;
    std::unique_ptr<GWaterGrid> ownWater;
};

TEST_F(Passes, TargetsHaveTheirSizesAndNothingStaysBound) {
    GScene& scene = GScene::instance();
    struct Target {
        GLuint texture;
        int width, height;
    };
    for (const Target& t : {Target{scene.shadowTarget.depth, 8192, 8192}, Target{scene.sceneTarget.colour, WIDTH, HEIGHT},
                            Target{scene.blurTarget.colour, 512, 512}, Target{scene.blurTarget.colour2, 512, 512}}) {
        glBindTexture(GL_TEXTURE_2D, t.texture);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, t.width);
        EXPECT_EQ(h, t.height);
    }
    glBindTexture(GL_TEXTURE_2D, scene.shadowTarget.depth);
    GLint compare = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);
    for (GLuint framebuffer : {scene.shadowTarget.framebuffer, scene.sceneTarget.framebuffer, scene.blurTarget.framebuffer}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Making the targets again releases every old one first (no texture or
    // framebuffer more than before) and leaves the default framebuffer and no
    // texture bound.
    const GlResourceCounts before = countGlResources();
    testing::internal::CaptureStdout();
    EXPECT_EQ(scene.recreateRenderTargets(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const GlResourceCounts after = countGlResources();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.framebuffers, before.framebuffers);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

// The window's one size hook: at a new size the scene image follows, at the
// same size nothing is made again.
TEST_F(Passes, AResizeMakesTheSceneImageAgainAtTheNewSize) {
    GScene& scene = GScene::instance();
    const auto sceneImageSize = [&] {
        glBindTexture(GL_TEXTURE_2D, scene.sceneTarget.colour);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        glBindTexture(GL_TEXTURE_2D, 0);
        return std::array<GLint, 2>{w, h};
    };
    const GLuint before = scene.sceneTarget.colour;
    EXPECT_EQ(scene.resize(WIDTH, HEIGHT), 0);
    EXPECT_EQ(scene.sceneTarget.colour, before);  // the same size: kept
    EXPECT_EQ(scene.resize(200, 150), 0);
    EXPECT_EQ(sceneImageSize(), (std::array<GLint, 2>{200, 150}));
    EXPECT_EQ(scene.resize(WIDTH, HEIGHT), 0);
    EXPECT_EQ(sceneImageSize(), (std::array<GLint, 2>{WIDTH, HEIGHT}));
}

// A size the GL cannot make is clamped to the largest it makes and said once
// on standard error; a window wider than that gets a scene image shrunk alike
// in both sides (the final stretch fills the window), never a black frame.
TEST_F(Passes, SizesTheGlCannotMakeAreClampedAndSaidOnce) {
    const int largest = largestTargetSide();
    GLint texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    EXPECT_LE(largest, texture);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fittedSide(64, "a test image"), 64);
    EXPECT_EQ(fittedSide(largest + 1, "a test image"), largest);
    EXPECT_EQ(fittedSide(largest + 1, "a test image"), largest);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: a test image of " + std::to_string(largest + 1) +
                  " pixels a side is more than this GL makes; it is made " + std::to_string(largest) + "\n");

    GScene& scene = GScene::instance();
    testing::internal::CaptureStderr();
    EXPECT_EQ(scene.resize(2 * largest, 100), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(scene.sceneTarget.width, static_cast<unsigned>(largest));
    EXPECT_EQ(scene.sceneTarget.height, 50u);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneTarget.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(scene.resize(WIDTH, HEIGHT), 0);
}

TEST_F(Passes, QualityPresetsResizeEveryImageAndKeepDrawing) {
    GScene& scene = GScene::instance();
    GWaterGrid* water = boxOverWater();
    lookFrom({0, 200, 300, 1}, {0, 0, 0, 1});
    const int texture = GTextureCache::instance()->loadTexture("Data/Models/castle/stone.tga", READ_BUILD_MIPMAPS);
    ASSERT_GT(texture, 0);
    auto width = [](GLuint t) {
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, t);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glBindTexture(GL_TEXTURE_2D, 0);
        return w;
    };
    auto anisotropy = [&] {
        GLfloat level = 0;
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &level);
        glBindTexture(GL_TEXTURE_2D, 0);
        return level;
    };
    // Each preset switch frees what it replaces: after a round of switches
    // back to the same preset, no GL object more than before.
    const auto countAfterARound = [&] {
        for (const char* preset : {"low", "medium", "high"}) {
            QualitySettings chosen;
            QualitySettings::byName(preset, chosen);
            scene.usePreset(chosen);
        }
        return countGlResources();
    };
    const GlResourceCounts first = countAfterARound(), second = countAfterARound();
    EXPECT_EQ(second.buffers, first.buffers);
    EXPECT_EQ(second.textures, first.textures);
    EXPECT_EQ(second.framebuffers, first.framebuffers);
    // High last, so that the following tests find the targets as the demo makes them.
    for (const char* preset : {"low", "medium", "high"}) {
        SCOPED_TRACE(preset);
        QualitySettings chosen;
        ASSERT_TRUE(QualitySettings::byName(preset, chosen));
        // As the control panel switches it while the demo runs.
        EXPECT_EQ(scene.usePreset(chosen), 0);
        const QualitySettings& q = scene.quality;
        ASSERT_NE(scene.skyBox, nullptr);
        EXPECT_EQ(width(scene.skyBox->textures[0]), q.skyFaceSize > 0 ? q.skyFaceSize : 2048);  // read again at its size
        const struct {
            int shadow, scene, blur, water;
            bool anisotropic;
        } e = {static_cast<int>(q.shadowMapSize), WIDTH / q.sceneImageDivisor, static_cast<int>(q.blurImageSize),
               static_cast<int>(q.waterImageSize), q.anisotropicFiltering};
        EXPECT_EQ(width(scene.shadowTarget.depth), e.shadow);
        EXPECT_EQ(width(scene.sceneTarget.colour), e.scene);
        EXPECT_EQ(width(scene.blurTarget.colour), e.blur);
        EXPECT_EQ(width(water->reflectionTexture), e.water);
        EXPECT_EQ(water->targetWidth, static_cast<unsigned>(e.water));
        EXPECT_EQ(anisotropy() > 1.0f, e.anisotropic);
        for (GLuint framebuffer : {scene.shadowTarget.framebuffer, scene.sceneTarget.framebuffer, scene.blurTarget.framebuffer, water->waterFramebuffer}) {
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The frame still fills the whole scene image at its size: a lit box and its plane.
        drawFrame();
        std::vector<std::uint8_t> pixels(static_cast<size_t>(e.scene) * (e.scene * HEIGHT / WIDTH) * 4);
        glBindTexture(GL_TEXTURE_2D, scene.sceneTarget.colour);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const std::uint8_t* centre = &pixels[4 * (static_cast<size_t>(e.scene * HEIGHT / WIDTH / 2) * e.scene + e.scene / 2)];
        EXPECT_GT(centre[0] + centre[1] + centre[2], 60);
        // The final picture covers the whole window, also where it was composed
        // at the smaller scene image's size and stretched.
        EXPECT_EQ(scene.finalTarget.framebuffer != 0, q.sceneImageDivisor > 1);
        std::uint8_t onScreen[4] = {};
        glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, onScreen);
        EXPECT_NEAR(onScreen[0] + onScreen[1] + onScreen[2], centre[0] + centre[1] + centre[2], 60);
    }
}

// The low preset spreads work over frames: the shadow map every other frame
// (its matrix stays with the image it was drawn with), the two water images in
// turns (both in the first frame). At high everything is drawn every frame.
TEST_F(Passes, LowPresetSpreadsShadowAndWaterWorkOverFrames) {
    GScene& scene = GScene::instance();
    GWaterGrid* water = boxOverWater();
    GLightSource* light = scene.lights.front();
    auto sameMatrix = [](const GMatrix16& a, const GMatrix16& b) { return std::equal(a.m, a.m + 16, b.m); };
    for (const char* preset : {"low", "high"}) {
        SCOPED_TRACE(preset);
        const bool low = std::string(preset) == "low";
        ASSERT_TRUE(QualitySettings::byName(preset, scene.quality));
        scene.recreateRenderTargets();
        light->setPosition({0, 2000, 1, 1});
        lookFrom({0, 200, 300, 1}, {0, 0, 0, 1});
        drawFrame();  // everything: the first frame after the targets are made
        const GMatrix16 first = scene.shadowMatrix;
        EXPECT_NEAR(water->reflectionCamera->getPosition().x, 0.0f, 1e-3f);
        light->setPosition({500, 2000, 1, 1});
        lookFrom({50, 200, 300, 1}, {0, 0, 0, 1});
        drawFrame();  // low: no shadow map, the refraction image only
        EXPECT_EQ(sameMatrix(scene.shadowMatrix, first), low);
        EXPECT_NEAR(water->reflectionCamera->getPosition().x, low ? 0.0f : 50.0f, 1e-3f);
        const GMatrix16 second = scene.shadowMatrix;
        light->setPosition({-500, 2000, 1, 1});
        lookFrom({90, 200, 300, 1}, {0, 0, 0, 1});
        drawFrame();  // low: the shadow map again, the reflection image only
        EXPECT_FALSE(sameMatrix(scene.shadowMatrix, second));
        EXPECT_NEAR(water->reflectionCamera->getPosition().x, 90.0f, 1e-3f);
    }
}

TEST_F(Passes, WaterImagesAreDrawnForSurfacesInViewAndInTurnsOnLow) {
    GScene& scene = GScene::instance();
    GWaterGrid* first = boxOverWater();
    GWaterGrid second(first->sourceMesh, GScene::instance().quality.waterImageSize);  // a second surface over the same place
    scene.addGrid(&second);
    const std::function<void()> towardWater = [&] { lookFrom({0, 200, 300, 1}, {0, 0, 0, 1}); };
    const std::function<void()> awayFromWater = [&] { lookFrom({0, 200, 300, 1}, {0, 200, 600, 1}); };
    // Which images the next frame draws: "ab" for the first surface's reflection
    // (a) and refraction (b), "cd" for the second's; empty for none.
    auto drawnBy = [&](const std::function<void()>& look) {
        look();
        drawFrame();
        std::string drawn;
        if (first->reflectionDrawn == scene.waterFrame) drawn += 'a';
        if (first->refractionDrawn == scene.waterFrame) drawn += 'b';
        if (second.reflectionDrawn == scene.waterFrame) drawn += 'c';
        if (second.refractionDrawn == scene.waterFrame) drawn += 'd';
        EXPECT_EQ(static_cast<size_t>(statistics.waterImages), drawn.size());
        return drawn;
    };
    ASSERT_TRUE(QualitySettings::byName("high", scene.quality));
    scene.recreateRenderTargets();
    EXPECT_EQ(drawnBy(towardWater), "abcd");
    EXPECT_EQ(drawnBy(awayFromWater), "");  // out of view: nothing drawn, the images count as empty
    EXPECT_EQ(first->reflectionDrawn, 0u);
    EXPECT_EQ(drawnBy(towardWater), "abcd");
    // Low: one image a frame, the oldest first, each surface's refraction
    // before its reflection; a surface that comes back into view gets both of
    // its images at once.
    ASSERT_TRUE(QualitySettings::byName("low", scene.quality));
    scene.recreateRenderTargets();
    const std::vector<std::string> expected = {"abcd", "b", "a", "d", "c", "b", "", "abcd", "b"};
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        SCOPED_TRACE("low frame " + std::to_string(frame + 1));
        EXPECT_EQ(drawnBy(frame == 6 ? awayFromWater : towardWater), expected[frame]);
    }
    scene.grids.erase(std::find(scene.grids.begin(), scene.grids.end(), &second));
    ASSERT_TRUE(QualitySettings::byName("high", scene.quality));
    scene.recreateRenderTargets();
}

TEST_F(Passes, TheFrameBeforeTheFirstDrawsOnePixelOrTheImagesDrawnInTurns) {
    GScene& scene = GScene::instance();
    GWaterGrid* water = boxOverWater();
    // Lit from the front, so that the red block's side the reflection sees is red.
    scene.createLights({GVec4f(0, 1000, 1000, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({0, 200, 300, 1}, {0, 0, 0, 1});
    auto sceneImage = [&] {
        std::vector<std::uint8_t> pixels(static_cast<size_t>(scene.sceneTarget.width * scene.sceneTarget.height * 4));
        glBindTexture(GL_TEXTURE_2D, scene.sceneTarget.colour);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    for (const char* preset : {"high", "low"}) {
        SCOPED_TRACE(preset);
        const bool low = std::string(preset) == "low";
        ASSERT_TRUE(QualitySettings::byName(preset, scene.quality));
        scene.recreateRenderTargets();
        glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneTarget.framebuffer);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        scene.prepareFirstFrame(0, 1.0);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        // The scene image keeps its colour but for its first pixel.
        const std::vector<std::uint8_t> pixels = sceneImage();
        size_t changed = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            changed += (pixels[i] != 255 || pixels[i + 1] != 0 || pixels[i + 2] != 255) ? 1 : 0;
        }
        EXPECT_LE(changed, 1u);
        // Low: the images drawn in turns are whole, so the first frame draws
        // only its turn and keeps the shadow map; its reflection image is the
        // whole one a reflection pass draws from the same camera.
        EXPECT_EQ(water->reflectionDrawn != 0, low);
        if (low) {
            const std::vector<std::uint8_t> first = readTexture(water->reflectionTexture, 128, 128);
            EXPECT_NE(first, std::vector<std::uint8_t>(first.size(), 0));
            scene.reflectionPass(water, FrameContext{0, 1.0, 0.02});
            EXPECT_EQ(first, readTexture(water->reflectionTexture, 128, 128));
        }
        drawFrame();
        EXPECT_EQ(statistics.waterImages, low ? 1 : 2);
    }
    ASSERT_TRUE(QualitySettings::byName("high", scene.quality));
    scene.recreateRenderTargets();
}

TEST_F(Passes, CameraListGridsAndCulling) {
    GScene& scene = GScene::instance();
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0);
    GModelInstance first(layout), second(layout);
    scene.addModelInstance(&first);
    scene.addModelInstance(&second);
    auto* water = new GWaterGrid(layout->meshes[0], GScene::instance().quality.waterImageSize);
    CountingGrid counting;
    scene.addGrid(water);
    scene.addGrid(&counting);
    EXPECT_NE(water->reflectionCamera, nullptr);
    scene.createLights({GVec4f(0, 2000, 1, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({0, 200, 300, 1}, {0, 0, 0, 1});
    drawFrame();
    // Main camera, then the shadow camera, then the water's reflection camera.
    ASSERT_EQ(scene.cameras.size(), 3u);
    EXPECT_EQ(scene.cameras[0], &camera);
    EXPECT_EQ(scene.cameras[1], scene.lights.front()->camera);
    EXPECT_EQ(scene.cameras[2], water->reflectionCamera);
    EXPECT_EQ(scene.currentCamera, 0u);
    // Grids only in the scene image, once after all instances.
    ASSERT_EQ(counting.passes.size(), 1u);
    for (int flags : counting.passes) EXPECT_EQ(flags & (PASS_SHADOW | PASS_WATER), 0);

    // An instance far outside the view is skipped unless culling is off.
    second.setPosition({0, 0, 5000, 1});
    auto primitives = [&](bool culling) {
        scene.flags = SCENE_DRAW_SKYBOX | (culling ? 0 : SCENE_NO_CULLING);
        scene.instances = {&second};
        glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneTarget.framebuffer);
        const GLuint count = countWhile(GL_PRIMITIVES_GENERATED, [&] { scene.renderObjects(0, 1.0, 0.02); });
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return count;
    };
    const GLuint sky = primitives(true);  // the sky box alone
    EXPECT_EQ(sky, 12u);
    EXPECT_GT(primitives(false), sky);
    scene.grids.clear();
    delete water;
    delete layout;
}

TEST_F(Passes, TheLowPresetLeavesMovingModelsOutOfTheSceneImagesDepthFirst) {
    GScene& scene = GScene::instance();
    std::unique_ptr<GModelLayout> layout(GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0));
    GModelInstance still(layout.get()), moving(layout.get());
    moving.animationState = new GAnimationState();  // the instance owns it
    lookFrom({0, 200, 300, 1}, {0, 0, 0, 1});
    scene.flags = 0;
    auto primitives = [&](const std::function<void()>& draw) { return countWhile(GL_PRIMITIVES_GENERATED, draw); };
    glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneTarget.framebuffer);
    scene.instances = {&still};
    const GLuint box = primitives([&] { scene.renderObjects(PASS_SHADOW | PASS_STILL_ONLY, 1.0, 0.02); });
    EXPECT_GT(box, 0u);
    scene.instances = {&moving};
    EXPECT_EQ(primitives([&] { scene.renderObjects(PASS_SHADOW | PASS_STILL_ONLY, 1.0, 0.02); }), 0u);
    EXPECT_EQ(primitives([&] { scene.renderObjects(PASS_SHADOW, 1.0, 0.02); }), box);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The scene image: depth first and shading at high, shading alone for the moving model at low.
    for (const char* preset : {"high", "low"}) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(QualitySettings::byName(preset, scene.quality));
        const GLuint drawn = primitives([&] { FrameStatistics ignored; scene.sceneImagePass(FrameContext{0, 1.0, 0.02}, ignored); });
        EXPECT_EQ(drawn, std::string(preset) == "high" ? 2 * box : box);
    }
    ASSERT_TRUE(QualitySettings::byName("high", scene.quality));
}

TEST_F(Passes, TheLowPresetDrawsOnlyTheFacesACharacterTurnsToTheView) {
    GScene& scene = GScene::instance();
    std::unique_ptr<GModelLayout> layout(GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0));
    GModelInstance still(layout.get()), moving(layout.get());
    moving.animationState = new GAnimationState();  // the instance owns it
    scene.flags = 0;
    lookFrom({0, 70, 0, 1}, {0, 70, -100, 1});  // inside the closed block: every face it sees is turned away
    auto samples = [&](GModelInstance& instance) {
        scene.instances = {&instance};
        glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneTarget.framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLuint count = countWhile(GL_SAMPLES_PASSED, [&] { scene.renderObjects(0, 1.0, 0.02); });
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return count;
    };
    for (const char* preset : {"high", "low"}) {
        SCOPED_TRACE(preset);
        ASSERT_TRUE(QualitySettings::byName(preset, scene.quality));
        EXPECT_GT(samples(still), 1000u);
        if (std::string(preset) == "low") {
            EXPECT_EQ(samples(moving), 0u);
        } else {
            EXPECT_GT(samples(moving), 1000u);
        }
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    }
    ASSERT_TRUE(QualitySettings::byName("high", scene.quality));
}

TEST_F(Passes, WaterReflectsWhatIsAboveAndRefractsWhatIsBelow) {
    GScene& scene = GScene::instance();
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0);
    auto* water = new GWaterGrid(layout->meshes[0], GScene::instance().quality.waterImageSize);  // the plane at y = 0 becomes water
    EXPECT_FALSE(layout->meshes[0]->isVisible());
    EXPECT_NEAR(water->getWorldPosition().y, 0.0f, 1e-6f);
    scene.addGrid(water);
    GModelInstance block(layout);
    scene.addModelInstance(&block);
    scene.flags = 0;
    scene.createLights({GVec4f(0, 1000, 1000, 1)}, {GVec4f(1, 1, 1, 1)});  // lights the block's front

    // The reflection camera mirrors the main camera in the water plane.
    lookFrom({0, 10, 0, 1}, {0, 10, -1, 1});
    scene.reflectionPass(water, FrameContext{0, 1.0, 0.02});
    const GVec4f mirrored = water->reflectionCamera->getPosition();
    EXPECT_NEAR(mirrored.y, -10.0f, 1e-5f);
    const GVec4f forward = water->reflectionCamera->inverseView * GVec4f(0, 0, -1, 0);
    EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
    EXPECT_EQ(scene.getCurrentCamera(), &camera);

    // Looking down at the water where the red block is mirrored: the reflection holds its colour.
    lookFrom({0, 30, 150, 1}, {0, -40, 0, 1});
    scene.reflectionPass(water, FrameContext{0, 1.0, 0.02});
    EXPECT_GT(countRed(readTexture(water->reflectionTexture, 512, 512)), 100);
    // Looking at the block itself: the refraction keeps only what lies below the water.
    lookFrom({0, 30, 150, 1}, {0, 70, 0, 1});
    scene.refractionPass(water, FrameContext{0, 1.0, 0.02});
    EXPECT_EQ(countRed(readTexture(water->refractionTexture, 512, 512)), 0);
    // Without the clip plane the refraction would hold the block.
    GShaderRegistry::instance()->getShader("cg_skinningshader")->setFloat("UseCustomClipPlane0", 0.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, water->waterFramebuffer);
    glViewport(0, 0, 512, 512);
    glDrawBuffer(GL_COLOR_ATTACHMENT1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.renderObjects(PASS_WATER, 1.0, 0.02);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_GT(countRed(readTexture(water->refractionTexture, 512, 512)), 100);
    scene.grids.clear();
    delete water;
    delete layout;
}

// The refraction image keeps its own depth, which the reflection drawn after
// it leaves alone: the water effect reads from it how far below the surface
// the bed lies.
TEST_F(Passes, TheRefractionsDepthIsKeptBesideItsImage) {
    GScene& scene = GScene::instance();
    WaterOverPlane fixtureScene(fixture("box_over_plane.dae"));
    GWaterGrid* water = fixtureScene.water;
    fixtureScene.block.setPosition({0, -100, 0, 1});  // its top at 20 under the water
    scene.flags = 0;
    scene.createLights({GVec4f(0, 1000, 1000, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({0, 30, 0.01f, 1}, {0, -40, 0, 1});  // straight down from 30 over the water
    const auto middleDistance = [&] {
        const std::vector<float> depth = readFloats(water->refractionDepthTexture, 512, 512, GL_DEPTH_COMPONENT, 1);
        const float z = depth[256 * 512 + 256] * 2.0f - 1.0f;
        return camera.projection.m[11] / (z + camera.projection.m[10]);
    };
    scene.refractionPass(water, FrameContext{0, 1.0, 0.02});
    EXPECT_NEAR(middleDistance(), 50.0f, 0.05f);  // 30 down to the water, 20 more to the block
    scene.reflectionPass(water, FrameContext{0, 1.0, 0.02});
    EXPECT_NEAR(middleDistance(), 50.0f, 0.05f);
    // Where nothing lies under the water the depth is the far plane's.
    fixtureScene.block.setPosition({0, 100, 0, 1});
    scene.refractionPass(water, FrameContext{0, 1.0, 0.02});
    EXPECT_NEAR(middleDistance(), 5000.0f, 5.0f);
}

// The land along the water is wet: its colour darker by 0.42 at and below
// the water's level, fading to dry over the four units above it; with no
// water, nothing is wet.
TEST_F(Passes, TheLandIsWetJustAboveTheWater) {
    GScene& scene = GScene::instance();
    WaterOverPlane fixtureScene(fixture("box_over_plane.dae"));
    fixtureScene.block.setPosition({0, -62, 0, 1});  // its front face from 2 under the water to 18 over it
    scene.grids.clear();  // first without water
    scene.flags = 0;
    scene.createLights({GVec4f(0, 1000, 1000, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({0, 8, 40, 1}, {0, 8, 0, 1});  // 20 from the face: a pixel is a tenth of a unit
    // Each height's pixel without water and with it: the same light, so what
    // it loses is the wetness times its base colour (its highlight stays).
    const std::array<float, 3> heights = {-1.0f, 2.0f, 4.5f};
    std::array<double, 3> dry{}, loss{};
    drawFrame();
    for (size_t i = 0; i < heights.size(); ++i) dry[i] = brightness(colourAt({0, heights[i], 20, 1}));
    scene.grids.push_back(fixtureScene.water);
    scene.flags = 0;  // the grids are not drawn: the face under the water stays in sight
    EXPECT_EQ(scene.shoreLevel(), 0.0f);
    drawFrame();
    for (size_t i = 0; i < heights.size(); ++i) loss[i] = dry[i] - brightness(colourAt({0, heights[i], 20, 1}));
    // Under the level, all of the 0.42 of a colour that is most of the brightness.
    EXPECT_GT(loss[0] / dry[0], 0.33);
    EXPECT_LT(loss[0] / dry[0], 0.42);
    // Halfway up the band, half of it (a pixel's row is read a little above
    // the point it is asked for: a tenth of a unit moves the ratio by 0.04).
    EXPECT_NEAR(loss[1] / loss[0], 0.5, 0.1);
    EXPECT_NEAR(loss[2], 0.0, 3.0);  // above the band: dry
}

// Where the sun is reflected to the eye the water's glint has a core brighter
// than white in the scene image, which keeps it (a floating-point image); the
// blurred highlights carry it on beyond white too, for the bloom's halo.
TEST_F(Passes, TheGlintsCoreIsBrighterThanWhiteBeforeTheFinalPass) {
    GScene& scene = GScene::instance();
    const WaterOverPlane fixtureScene(fixture("box_over_plane.dae"));
    scene.createLights({GVec4f(0, 1000, -1000, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({0, 100, 100, 1}, {0, 0, 0, 1});  // the light's mirror image lies at the origin
    const auto brightest = [](GLuint texture, int w, int h) {
        const std::vector<float> rgb = readFloats(texture, w, h, GL_RGB, 3);
        return *std::max_element(rgb.begin(), rgb.end());
    };
    drawFrame();
    EXPECT_GT(brightest(scene.sceneTarget.colour, WIDTH, HEIGHT), 2.0f);
    // The core is small: some 1,150 of the 81,920 pixels are above white
    // (a core as wide as the lobe puts 4,600 there).
    const std::vector<float> rgb = readFloats(scene.sceneTarget.colour, WIDTH, HEIGHT, GL_RGB, 3);
    int overWhite = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) overWhite += std::max({rgb[i], rgb[i + 1], rgb[i + 2]}) > 1.0f;
    EXPECT_GT(overWhite, 200);
    EXPECT_LT(overWhite, 2000);
    EXPECT_GT(brightest(scene.blurTarget.colour, 512, 512), 1.0f);
    // Seen from where no sun is reflected, nothing on the water is brighter than white.
    lookFrom({0, 100, -100, 1}, {0, 0, 0, 1});
    drawFrame();
    EXPECT_LT(brightest(scene.sceneTarget.colour, WIDTH, HEIGHT), 1.0f);
}

TEST_F(Passes, BlurRoutingForOneTwoAndThreePasses) {
    GScene& scene = GScene::instance();
    GShaderRegistry& registry = *GShaderRegistry::instance();
    TempDir dir;
    // Pass 0 copies its source, pass 1 adds green, pass 2 adds blue.
    const std::string common =
        "sampler2D ColorMap : ColorMap = sampler_state { Unit = 0; };\n"
        "#include \"" + std::string(MOATLIGHT_SOURCE_DIR) + "/data/CG/include/fullscreen.glfxh\"\n"
        "program Copy { in vec2 uv; out vec4 c; void main() { c = vec4(texture(ColorMap, uv).rgb, 1.0); } }\n"
        "program Green { in vec2 uv; out vec4 c; void main() { c = vec4(texture(ColorMap, uv).rgb + vec3(0, 1, 0), 1.0); } }\n"
        "program Blue { in vec2 uv; out vec4 c; void main() { c = vec4(texture(ColorMap, uv).rgb + vec3(0, 0, 1), 1.0); } }\n";
    const char* passes[] = {"pass { VertexProgram = FullscreenVS; FragmentProgram = Copy; }\n",
                            "pass { VertexProgram = FullscreenVS; FragmentProgram = Green; }\n",
                            "pass { VertexProgram = FullscreenVS; FragmentProgram = Blue; }\n"};
    GLuint red = 0;
    glGenTextures(1, &red);
    glBindTexture(GL_TEXTURE_2D, red);
    const std::uint8_t texels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    GShader* original = registry.shaders["cg_blur"];
    fx::Context* context = registry.cgContext;
    struct Case {
        int passes;
        std::array<int, 3> a, b;  // expected colours of texture A and B (-1: not checked)
    };
    for (const Case& c : {Case{1, {255, 0, 0}, {-1, -1, -1}}, Case{2, {255, 0, 0}, {255, 255, 0}},
                          Case{3, {255, 255, 255}, {255, 255, 0}}}) {
        SCOPED_TRACE(c.passes);
        std::string text = common + "technique Routed {\n";
        for (int p = 0; p < c.passes; ++p) text += passes[p];
        text += "}\n";
        GcgEffect effect("cg_blur", dir.write("routed.glfx", text), &context);
        testing::internal::CaptureStdout();
        const int loaded = effect.load();
        const std::string loadLines = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loaded, 0) << loadLines;
        registry.shaders["cg_blur"] = &effect;
        glBindFramebuffer(GL_FRAMEBUFFER, scene.blurTarget.framebuffer);
        glViewport(0, 0, 512, 512);
        for (GLenum buffer : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1}) {
            glDrawBuffer(buffer);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        scene.blur(red);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        registry.shaders["cg_blur"] = original;
        const auto a = readTexture(scene.blurTarget.colour, 512, 512), b = readTexture(scene.blurTarget.colour2, 512, 512);
        const size_t middle = 4 * (256 * 512 + 256);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a[middle + static_cast<size_t>(k)], c.a[static_cast<size_t>(k)], 2);
            if (c.b[0] >= 0) {
                EXPECT_NEAR(b[middle + static_cast<size_t>(k)], c.b[static_cast<size_t>(k)], 2);
            }
        }
        if (c.passes == 1) {
            EXPECT_EQ(b[middle], 0);  // untouched
        }
    }
    glDeleteTextures(1, &red);
}

TEST_F(Passes, SkyBoxShowsEachFaceAndOnlyTurnsWithTheCamera) {
    GScene& scene = GScene::instance();
    ASSERT_NE(scene.skyBox, nullptr);
    scene.flags = SCENE_DRAW_SKYBOX;
    auto centreColour = [&]() {
        drawFrame();
        const size_t middle = 4 * ((HEIGHT / 2) * WIDTH + WIDTH / 2);
        return std::array<int, 3>{image[middle], image[middle + 1], image[middle + 2]};
    };
    // Straight up the up face, straight down the down face: different pictures.
    lookFrom({0, 0, 0, 1}, {0, 1, -0.0001f, 1});
    const auto up = centreColour();
    lookFrom({0, 0, 0, 1}, {0, -1, -0.0001f, 1});
    const auto down = centreColour();
    EXPECT_GT(std::abs(up[2] - down[2]) + std::abs(up[1] - down[1]), 40);  // blue sky over green valley

    lookFrom({0, 0, 0, 1}, {0, 0.2f, -1, 1});
    drawFrame();
    const std::vector<std::uint8_t> north = image;
    camera.setPosition({500, 100, -300, 1});  // moved, same direction
    drawFrame();
    int differing = 0, largest = 0;
    for (size_t i = 0; i < image.size(); ++i) {
        const int d = std::abs(image[i] - north[i]);
        differing += d > 0 ? 1 : 0;
        largest = std::max(largest, d);
    }
    EXPECT_EQ(differing, 0) << "largest difference " << largest;
    lookFrom({0, 0, 0, 1}, {1, 0.2f, 0, 1});  // turned east
    drawFrame();
    EXPECT_NE(image, north);
}

// The sun is drawn where the light stands as it orbits: looking toward it at
// two times, the brightest sky is where the light's direction projects.
TEST_F(Passes, TheSunStandsWhereTheLightIsAsItOrbits) {
    GScene& scene = GScene::instance();
    ASSERT_NE(scene.skyBox, nullptr);
    scene.flags = SCENE_DRAW_SKYBOX;
    scene.createLights({GVec4f(100, 2000, -1600, 1)}, {GVec4f(1, 1, 1, 1)});
    scene.lightOrbitScale = 2250.0f;
    // The centre of the brightest pixels, and where the light's direction lands.
    struct Found {
        float x, y;
    };
    auto brightestCentre = [&]() {
        int best = 0;
        for (size_t i = 0; i < image.size(); i += 4) best = std::max(best, image[i] + image[i + 1] + image[i + 2]);
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                const std::uint8_t* p = &image[static_cast<size_t>(4 * (y * WIDTH + x))];
                if (p[0] + p[1] + p[2] < best - 3) continue;
                sx += x + 0.5;
                sy += y + 0.5;
                ++count;
            }
        }
        return Found{static_cast<float>(sx / count), static_cast<float>(sy / count)};
    };
    auto projected = [&](GVec4f direction) {
        const GVec4f eye = camera.getPosition();
        const GVec4f far{eye.x + direction.x * 100, eye.y + direction.y * 100, eye.z + direction.z * 100, 1};
        const GVec4f clip = camera.projection * (camera.view * far);
        return Found{(clip.x / clip.w * 0.5f + 0.5f) * WIDTH, (clip.y / clip.w * 0.5f + 0.5f) * HEIGHT};
    };
    auto directionAt = [&](double time) {
        scene.animateLight(time);
        const GVec4f light = scene.lights.front()->getPosition();
        return GVec4f(light.x, light.y, light.z, 0) / light.length();
    };
    // One camera, away from the scene's centre (the sun keeps to the light's
    // direction, not to its point), looking between where the light stands
    // 10 s and 20 s into the demo: a tenth of its orbit apart.
    const GVec4f first = directionAt(10.0), second = directionAt(20.0);
    const GVec4f eye{300, 50, -200, 1};
    lookFrom(eye, eye + (first + second) * 50.0f);
    std::vector<Found> seen;
    for (const double time : {10.0, 20.0}) {
        const GVec4f toward = directionAt(time);
        drawFrame(time);
        const Found found = brightestCentre();
        const Found expected = projected(toward);
        EXPECT_NEAR(found.x, expected.x, 3.0f) << "at " << time << " s";
        EXPECT_NEAR(found.y, expected.y, 3.0f) << "at " << time << " s";
        seen.push_back(found);
    }
    EXPECT_GT(std::hypot(seen[1].x - seen[0].x, seen[1].y - seen[0].y), 30.0f);

    // A scene without a light has no sun: where it stood is the sky's own colour.
    const auto brightness = [&](const Found& at) {
        const std::uint8_t* p = &image[static_cast<size_t>(4 * (static_cast<int>(at.y) * WIDTH + static_cast<int>(at.x)))];
        return p[0] + p[1] + p[2];
    };
    const int withSun = brightness(seen[1]);
    const std::vector<GLightSource*> lights = scene.lights;
    scene.lights.clear();
    drawFrame(20.0);
    const int withoutSun = brightness(seen[1]);
    scene.lights = lights;
    EXPECT_LT(withoutSun, withSun - 100) << "with the sun " << withSun << ", without a light " << withoutSun;
}

// The request is carried out once; the message log says "Recompiled" only
// when every effect compiled (one that did not is named on the console and
// the one before it stays in use).
TEST_F(Passes, RecompileRequestIsCarriedOutOnceInTheNextObjectPass) {
    GApplication& app = GApplication::instance();
    GShaderRegistry& registry = *GShaderRegistry::instance();
    const char* keys[] = {"cg_skinningshader", "cg_shadowshader", "cg_watershader", "cg_blur", "cg_bloom"};
    struct Case {
        const char* broken;  // the effect whose file is gone, or none
        const char* message;
    } cases[] = {
        {nullptr, "Recompiled shaders..."},
        {"cg_blur", "Could not recompile 1 of 5 shaders: see the console"},
    };
    for (const Case& c : cases) {
        GShader* before = c.broken ? registry.getShader(c.broken) : nullptr;
        const std::string kept = before ? before->fileName : "";
        if (before) before->fileName = "Data/CG/no-such-effect.glfx";
        app.flags = APP_RECOMPILE_SHADERS;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        GScene::instance().renderObjects(0, 1.0, 0.02);
        const std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(app.flags & APP_RECOMPILE_SHADERS, 0);
        for (const char* key : keys) {
            const bool broken = c.broken && std::string(key) == c.broken;
            const std::string line = broken ? std::string("Error: shader \"") + key + "\" didn't compile!"
                                            : std::string("Successfully recompiled shader \"") + key + "\"";
            EXPECT_NE(out.find(line), std::string::npos) << key;
        }
        const auto& log = GTextRenderer::instance().messages;
        ASSERT_FALSE(log.empty());
        EXPECT_STREQ(log.back(), c.message);
        if (before) {
            EXPECT_EQ(registry.getShader(c.broken), before) << "the effect before stays in use";
            before->fileName = kept;
        }
    }
}

// The pass bits travel in the frame's word, the debug displays in the scene's;
// a drawable reads both, so no value means one thing in each.
static_assert(((APP_RECOMPILE_SHADERS | APP_SHOW_FPS | PASS_SHADOW | PASS_WATER | PASS_STILL_ONLY) &
               (SCENE_DRAW_HITBOXES | SCENE_DRAW_SKELETONS | SCENE_DRAW_BOUNDING_SPHERES | SCENE_DRAW_SKYBOX |
                SCENE_DRAW_GRIDS | SCENE_NO_CULLING | SCENE_WIREFRAME | SCENE_NO_ANTIALIASING |
                SCENE_SHOW_MAGNIFICATION)) == 0);
