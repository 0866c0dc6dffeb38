// Parameter values reach the programs, read back from drawn pixels, and render
// states hold inside a pass and are put back after it.
#include <gtest/gtest.h>

#include "math/GMatrix16.h"
#include "shaders/GcgShader.h"
#include "support/GlTestContext.h"

namespace {

// Pass 0 fills the left half, pass 1 the right half; each pass has its own
// program, and the fragment output is picked by Mode.
const std::string probeEffect = R"(
float Mode : Mode = 0.0;
vec4 Color : Color;
mat4 Placement : Placement;
mat4 Bones[4] : BoneTransformations;
mat4 Skeleton[64] : Skeleton;
sampler2D Picture : Picture = sampler_state {
    MinFilter = Nearest;
    MagFilter = Nearest;
    Unit = 1;
};

shared {
vec4 probe() {
    if (Mode < 0.5) return Color;
    if (Mode < 1.5) return vec4((Bones[2] * vec4(0.0, 0.0, 0.0, 1.0)).xyz, 1.0);
    if (Mode < 2.5) return texture(Picture, vec2(0.75, 0.25));
    return vec4((Skeleton[40] * vec4(0.0, 0.0, 0.0, 1.0)).xyz, 1.0);
}
}

program LeftVS {
    in vec4 aPosition;
    void main() { gl_Position = Placement * vec4(aPosition.x * 0.5 - 0.5, aPosition.yzw); }
}
program RightVS {
    in vec4 aPosition;
    void main() { gl_Position = Placement * vec4(aPosition.x * 0.5 + 0.5, aPosition.yzw); }
}
program ProbeFS {
    out vec4 c;
    void main() { c = probe(); }
}

technique Probe {
    pass Left { VertexProgram = LeftVS; FragmentProgram = ProbeFS; }
    pass Right { VertexProgram = RightVS; FragmentProgram = ProbeFS; }
}
)";

const std::string statesEffect = R"(
vec4 Color : Color = {0.5, 0.0, 0.0, 1.0};
program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }
program FS { out vec4 c; void main() { c = Color; } }
technique States {
    pass {
        VertexProgram = VS;
        FragmentProgram = FS;
        BlendEnable = true;
        BlendFunc = {One, One};
        DepthMask = false;
        CullFaceEnable = true;
        CullFace = Front;
        ColorMask = {true, true, true, false};
        PolygonOffsetFillEnable = true;
        PolygonOffset = {2.0, 4.0};
        PolygonMode = Fill;
        DepthFunc = Always;
    }
}
)";

void expectColor(const std::array<std::uint8_t, 4>& p, int r, int g, int b, int tolerance = 2) {
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
}

}  // namespace

class EffectValues : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        context = new fx::Context();
        shader = std::make_unique<GcgEffect>("probe", dir.write("probe.glfx", probeEffect), &context);
        testing::internal::CaptureStdout();
        ASSERT_EQ(shader->load(), 0) << testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStdout();
        const GMatrix16 identity = GMatrix16::identity();
        shader->setMatrix("Placement", identity.data());
    }
    void TearDown() override {
        shader.reset();
        delete context;
    }

    // Runs the whole pass loop over a full-screen quad into the target.
    void draw(const OffscreenTarget& target) {
        target.bind();
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        while (shader->nextPass()) {
            shader->setPassState();
            drawClipQuad(-1, -1, 1, 1);
            shader->resetPassState();
        }
    }

    TempDir dir;
    fx::Context* context = nullptr;
    std::unique_ptr<GcgEffect> shader;
};

TEST_F(EffectValues, ColourSetBeforeTheLoopReachesBothPassPrograms) {
    OffscreenTarget target(64, 32);
    shader->setFloat4("Color", 0.2f, 0.4f, 0.6f, 1.0f);
    draw(target);
    expectColor(target.pixel(10, 16), 51, 102, 153);   // pass Left
    expectColor(target.pixel(54, 16), 51, 102, 153);   // pass Right

    // A value changed between two loops reaches both programs again.
    shader->setFloat3("Color", 1.0f, 0.0f, 0.0f);
    draw(target);
    expectColor(target.pixel(10, 16), 255, 0, 0);
    expectColor(target.pixel(54, 16), 255, 0, 0);
}

TEST_F(EffectValues, ValueSetInsideAPassArrivesAtOnce) {
    OffscreenTarget target(64, 32);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    int pass = 0;
    while (shader->nextPass()) {
        shader->setPassState();
        shader->setFloat4("Color", pass == 0 ? 0.0f : 1.0f, 1.0f, 0.0f, 1.0f);
        drawClipQuad(-1, -1, 1, 1);
        shader->resetPassState();
        ++pass;
    }
    expectColor(target.pixel(10, 16), 0, 255, 0);
    expectColor(target.pixel(54, 16), 255, 255, 0);
}

TEST_F(EffectValues, RowMajorMatrixMovesTheQuad) {
    OffscreenTarget target(64, 32);
    shader->setFloat4("Color", 1, 1, 1, 1);
    // Shrink to a quarter and move up: non-symmetric, so a transposed upload
    // would put the move into w and draw elsewhere.
    GMatrix16 placement = GMatrix16::translation(0.0f, 0.5f, 0.0f);
    placement.m[0] = 0.5f;
    placement.m[5] = 0.25f;
    shader->setMatrix("Placement", placement.data());
    draw(target);
    // Left pass covers x in [-0.5, 0] of clip space after scaling, y in [0.25, 0.75].
    expectColor(target.pixel(20, 24), 255, 255, 255);
    expectColor(target.pixel(20, 4), 0, 0, 0);
    expectColor(target.pixel(2, 24), 0, 0, 0);
}

TEST_F(EffectValues, MatrixArrayElementWithOffset) {
    OffscreenTarget target(64, 32);
    shader->setFloat("Mode", 1.0f);
    const GMatrix16 bone = GMatrix16::translation(0.25f, 0.5f, 0.75f);
    shader->setMatrixArray("BoneTransformations", 2, 1, bone.data());
    draw(target);
    expectColor(target.pixel(10, 16), 64, 128, 191);
    expectColor(target.pixel(54, 16), 64, 128, 191);
}

// A large array (a skeleton) lives in a uniform buffer, not among the plain
// uniforms a draw carries: its values arrive from any offset, again after a
// change between loops, and at once when set inside a pass.
TEST_F(EffectValues, ALargeArrayLivesInAUniformBufferAndItsValuesArrive) {
    OffscreenTarget target(64, 32);
    shader->setFloat("Mode", 3.0f);
    const GMatrix16 first = GMatrix16::translation(0.25f, 0.5f, 0.75f);
    shader->setMatrixArray("Skeleton", 40, 1, first.data());
    target.bind();
    glClear(GL_COLOR_BUFFER_BIT);
    int pass = 0;
    while (shader->nextPass()) {
        shader->setPassState();
        GLint program = 0, blocks = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetProgramiv(static_cast<GLuint>(program), GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        EXPECT_EQ(blocks, 1) << "pass " << pass;
        if (pass == 1) {
            const GMatrix16 inside = GMatrix16::translation(1.0f, 0.0f, 0.5f);
            shader->setMatrixArray("Skeleton", 40, 1, inside.data());
        }
        drawClipQuad(-1, -1, 1, 1);
        shader->resetPassState();
        ++pass;
    }
    expectColor(target.pixel(10, 16), 64, 128, 191);  // pass Left: the value set before the loop
    expectColor(target.pixel(54, 16), 255, 0, 128);   // pass Right: the value set inside it
    const GMatrix16 later = GMatrix16::translation(0.0f, 1.0f, 0.0f);
    shader->setMatrixArray("Skeleton", 40, 1, later.data());
    draw(target);
    expectColor(target.pixel(10, 16), 0, 255, 0);
    expectColor(target.pixel(54, 16), 0, 255, 0);
}

TEST_F(EffectValues, TextureReachesItsSampler) {
    OffscreenTarget target(64, 32);
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255,    // bottom row: red, green
                                   0, 0, 255, 255, 255, 255, 0, 255};  // top row: blue, yellow
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);

    shader->setFloat("Mode", 2.0f);
    shader->setTexture("Picture", texture);
    shader->enableTexture("Picture");
    draw(target);
    expectColor(target.pixel(10, 16), 0, 255, 0);  // texel (1, 0)
    expectColor(target.pixel(54, 16), 0, 255, 0);
    glDeleteTextures(1, &texture);
}

TEST_F(EffectValues, RenderStatesHoldInsideThePassAndAreRestored) {
    GcgEffect states("states", dir.write("states.glfx", statesEffect), &context);
    testing::internal::CaptureStdout();
    ASSERT_EQ(states.load(), 0);
    testing::internal::GetCapturedStdout();

    OffscreenTarget target(16, 16);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);  // wireframe mode: the pass still fills its quads
    glClearColor(0.25f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    ASSERT_TRUE(states.nextPass());
    states.setPassState();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    GLint value = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_ALWAYS);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    float offset = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &offset);
    EXPECT_EQ(offset, 4.0f);
    drawClipQuad(-1, -1, 1, 1);  // counter-clockwise: a front face, but front faces are culled
    drawClipQuad(1, -1, -1, 1);  // clockwise: a back face, drawn and added
    states.resetPassState();
    EXPECT_FALSE(states.nextPass());

    // 0.25 + 0.5 by additive blending, drawn once.
    expectColor(target.pixel(8, 8), 191, 0, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LESS);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    GLboolean colorMask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    EXPECT_EQ(colorMask[3], GL_TRUE);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    GLint polygonModes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygonModes);
    EXPECT_EQ(polygonModes[0], GL_LINE);
    // Back to the state the other tests start from (a new target's depth is undefined).
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(EffectValues, StateMatricesComeFromTheGlMatrixStack) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    shader->setStateMatrix("Placement", SHADER_STATE_MODELVIEW, SHADER_TRANSFORM_IDENTITY);
    GShader& base = *shader;
    const fx::Parameter* placement = base.parameters.at("Placement");
    ASSERT_NE(placement, nullptr);
    // Row-major for column vectors: the move sits in the last column.
    EXPECT_FLOAT_EQ(placement->values()[3], 1.0f);
    EXPECT_FLOAT_EQ(placement->values()[7], 2.0f);
    EXPECT_FLOAT_EQ(placement->values()[11], 3.0f);
    shader->setStateMatrix("Placement", SHADER_STATE_MODELVIEW, SHADER_TRANSFORM_INVERSE);
    EXPECT_FLOAT_EQ(placement->values()[3], -1.0f);
    EXPECT_FLOAT_EQ(placement->values()[11], -3.0f);
    shader->setStateMatrix("Placement", SHADER_STATE_MODELVIEW, SHADER_TRANSFORM_TRANSPOSE);
    EXPECT_FLOAT_EQ(placement->values()[12], 1.0f);
    glPopMatrix();
}
