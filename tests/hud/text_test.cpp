// The bitmap-font reader, the message log and the text drawing.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "hud/GHud.h"
#include "hud/GTextRenderer.h"
#include "objects/GCamera.h"
#include "render/GScene.h"
#include "shaders/GShaderRegistry.h"
#include "support/GlTestContext.h"

namespace {

GTextRenderer& freshRenderer() {
    GTextRenderer& text = GTextRenderer::instance();
    text.glyphs.clear();
    text.messages.clear();
    text.lastExpiry = 0.0;
    return text;
}

std::string block(const std::string& code, const std::string& body) {
    return "Section Character " + code + "\n{\n" + body + "}\n";
}

}  // namespace

TEST(FontFile, BlocksAndHeldValues) {
    TempDir dir;
    const std::string file = dir.write(
        "font.data",
        "// a comment line\n" +
            block("#65", "  Float Width = 0.25\n\tFloat Height = 0.5\n  Vector2 MinCoord = (0.25, 0.5)\n"
                         "  Vector2 MaxCoord = (0.75, 1.0)\n  Section ignored inside\n") +
            block("x66", "  Float Width = 0.125\n") +                      // keeps the height of the block before
            block("65", "  Float Width = 0.01\n") +                        // the code word's first character is skipped: code 5
            block("#65", "  Float Width = 0.375\n  Unknown line\n"));      // the later block wins
    GTextRenderer& text = freshRenderer();
    EXPECT_FALSE(text.loadFont(file, dir.path("no-texture.tga")));
    EXPECT_EQ(text.fontTexture, -1);
    ASSERT_EQ(text.glyphs.count(65), 1u);
    EXPECT_FLOAT_EQ(text.glyphs[65].width, 0.375f);
    EXPECT_FLOAT_EQ(text.glyphs[65].minU, 0.25f);
    EXPECT_FLOAT_EQ(text.glyphs[65].minV, 0.5f);
    EXPECT_FLOAT_EQ(text.glyphs[65].maxU, 0.75f);
    EXPECT_FLOAT_EQ(text.glyphs[65].maxV, 1.0f);
    EXPECT_FLOAT_EQ(text.glyphs[66].height, 0.5f);
    EXPECT_FLOAT_EQ(text.glyphs[66].width, 0.125f);
    EXPECT_EQ(text.glyphs.count(5), 1u);

    // Numbers outside their field's range are refused with a warning naming the
    // line: a code that is no character (the block is left out), a glyph number
    // that is not finite or absurdly large (the value held so far stays).
    const std::string hostile = dir.write(
        "hostile.data", block("#1e30", "  Float Width = 0.5\n") + block("#nan", "  Float Width = 0.5\n") +
                            block("#300", "  Float Width = 0.5\n") + block("#2.5", "  Float Width = 0.5\n") +
                            block("#70", "  Float Width = 0.25\n  Float Height = 1e39\n  Vector2 MinCoord = (inf, 0.5)\n"));
    testing::internal::CaptureStderr();
    GTextRenderer& guarded = freshRenderer();
    EXPECT_FALSE(guarded.loadFont(hostile, dir.path("no-texture.tga")));
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_EQ(guarded.glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(guarded.glyphs[70].width, 0.25f);
    EXPECT_FLOAT_EQ(guarded.glyphs[70].height, 0.0f);
    EXPECT_FLOAT_EQ(guarded.glyphs[70].minU, 0.0f);
    EXPECT_FLOAT_EQ(guarded.glyphs[70].minV, 0.5f);
    for (const char* line : {" line 1: a character code", " line 5: a character code", " line 9: a character code",
                             " line 13: a character code", " line 20: a glyph number", " line 21: a glyph number"}) {
        EXPECT_NE(warnings.find(hostile + line), std::string::npos) << line << "\n" << warnings;
    }

    testing::internal::CaptureStdout();
    EXPECT_TRUE(freshRenderer().loadFont(dir.path("missing.data")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Couldn't open file " + dir.path("missing.data") + "... aborting!\n");
}

TEST(MessageLog, AgesAndCutsBackOneLineAtATime) {
    GTextRenderer& text = freshRenderer();
    static const char* lines[] = {"1", "2", "3", "4", "5", "6", "7"};
    for (const char* line : lines) text.addMessage(line);
    text.updateMessages(0.5);
    EXPECT_EQ(text.messages.size(), 6u);
    text.updateMessages(0.6);
    EXPECT_EQ(text.messages.size(), 5u);
    EXPECT_STREQ(text.messages.front(), "3");
    text.updateMessages(10.6);  // more than 10 s after the last ageing step (0)
    EXPECT_EQ(text.messages.size(), 4u);
    EXPECT_EQ(text.lastExpiry, 10.6);
    text.updateMessages(20.0);  // not yet 10 s after 10.6
    EXPECT_EQ(text.messages.size(), 4u);
}

// A screen element that draws nothing.
class Marker final : public GScreenElement {
public:
    int render(double, double, const GMatrix16*, const GMatrix16*, int) override { return ++draws; }
    int draws = 0;
};

TEST(Hud, TimedElementsHide) {
    GHud hud;
    Marker element;
    element.displayDuration = 2;
    element.displayStart = 10;
    hud.elements.push_back(&element);
    hud.update(12.0, 0.1);
    EXPECT_TRUE(element.shown);
    hud.update(12.01, 0.1);
    EXPECT_FALSE(element.shown);
    EXPECT_EQ(element.displayDuration, -1.0);
    EXPECT_EQ(element.displayStart, -1.0);
    hud.render(0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(element.draws, 1);  // every element is asked to draw
}

class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        testing::internal::CaptureStdout();
        GShaderRegistry::instance()->addShader("cg_hudshader", "Data\\CG\\hudshader.glfx", 0x41);
        testing::internal::GetCapturedStdout();
        camera.setOrtho(256, 128);
        GScene::instance().cameras = {&camera};
        GScene::instance().currentCamera = 0;
        target = std::make_unique<OffscreenTarget>(256, 128);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { GScene::instance().cameras.clear(); }
    GCamera camera;
    std::unique_ptr<OffscreenTarget> target;
};

TEST_F(TextDrawing, QuadSizesRoundButAdvancesKeepTheFraction) {
    GTextRenderer& text = freshRenderer();
    text.glyphs['a'] = {0, 0, 1, 1, 5.0f / 1024.0f, 10.0f / 1024.0f};
    text.glyphs['b'] = {0, 0, 1, 1, 0.005f, 10.0f / 1024.0f};
    text.drawText("a", {10, 20, 0, 0});
    EXPECT_FLOAT_EQ(text.quadPositions[0], 10.0f);
    EXPECT_FLOAT_EQ(text.quadPositions[2], 15.0f);  // 5 units wide
    EXPECT_FLOAT_EQ(text.quadPositions[1], 30.0f);  // 10 units high, from y up
    text.drawText("ba", {10, 20, 0, 0});
    EXPECT_FLOAT_EQ(text.quadPositions[0], 15.12f);  // the advance keeps 5.12
    text.drawText("bb", {0, 0, 0, 0});
    EXPECT_FLOAT_EQ(text.quadPositions[2] - text.quadPositions[0], 5.0f);  // the quad is rounded to 5
    // A code without a glyph gets an all-zero one and takes no space.
    text.drawText("?a", {40, 0, 0, 0});
    EXPECT_FLOAT_EQ(text.quadPositions[0], 40.0f);
    EXPECT_EQ(text.glyphs.count('?'), 1u);
}

TEST_F(TextDrawing, TheDemoFontIsReadableOnScreen) {
    GTextRenderer& text = freshRenderer();
    ASSERT_FALSE(text.loadFont());  // the generated font of the build folder
    EXPECT_GT(text.fontTexture, 0);
    EXPECT_EQ(text.glyphs.size(), 95u);
    text.drawText("HELLO", {20, 40, 0, 0});
    int white = 0, outside = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) {
            const auto p = target->pixel(x, y);
            if (p[0] > 150) (x >= 20 && x < 100 && y >= 40 && y < 66 ? white : outside) += 1;
        }
    EXPECT_GT(white, 60);
    EXPECT_EQ(outside, 0);
}
