// The shader wrappers: pass loops, the handle cache, load and technique choice.
#include <gtest/gtest.h>

#include "shaders/GcgShader.h"
#include "shaders/effect_fixtures.h"
#include "support/GlTestContext.h"
#include "support/TestSystem.h"

namespace {

// Both passes use the same programs, so only the number of loop turns tells them apart. Color is
// an effect parameter with a default, which gives the setter tests a real name to look up.
const std::string twoPasses =
    "vec4 Color : Color = {0.0, 1.0, 0.0, 1.0};\n"
    "program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }\n"
    "program FS { out vec4 c; void main() { c = Color; } }\n"
    "technique Twice {\n"
    "    pass { VertexProgram = VS; FragmentProgram = FS; }\n"
    "    pass { VertexProgram = VS; FragmentProgram = FS; }\n"
    "}\n";

// The order matters: the two techniques that cannot validate stand before Plain, so choosing Plain
// means both were tried and passed over. They draw red and Plain draws blue, so a pixel shows
// which one ran. The death test cuts this text at "technique Exotic", so the programs and Future
// must stay ahead of those words.
const std::string fallback =
    "program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }\n"
    "program Red { out vec4 c; void main() { c = vec4(1.0, 0.0, 0.0, 1.0); } }\n"
    "program Blue { out vec4 c; void main() { c = vec4(0.0, 0.0, 1.0, 1.0); } }\n"
    "technique Future {\n"
    "    GLSLVersion = \"990\";\n"
    "    pass { VertexProgram = VS; FragmentProgram = Red; }\n"
    "}\n"
    "technique Exotic {\n"
    "    Require = \"GL_MOATLIGHT_no_such_extension\";\n"
    "    pass { VertexProgram = VS; FragmentProgram = Red; }\n"
    "}\n"
    "technique Plain {\n"
    "    pass { VertexProgram = VS; FragmentProgram = Blue; }\n"
    "}\n";

// Runs the loop until nextPass returns false. That last call matters too: a caller that stopped
// earlier would leave the shader in the middle of its passes, and the next count would not start
// from the first.
int countPasses(GShader& shader) {
    int passes = 0;
    while (shader.nextPass()) {
        shader.setPassState();
        ++passes;
        shader.resetPassState();
    }
    return passes;
}

// Counts prepare calls that load makes.
class CountingEffect : public GcgEffect {
public:
    using GcgEffect::GcgEffect;
    // Counts and then forwards, so load sees the same result as with a plain GcgEffect.
    int prepare() override {
        ++prepareCalls;
        return GcgEffect::prepare();
    }
    int prepareCalls = 0;
};

}  // namespace

// Gives each test its own fx::Context and folder. Shaders are locals of the test body, so they are
// destroyed before TearDown deletes the context.
class ShaderWrappers : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        context = new fx::Context();
    }
    void TearDown() override { delete context; }

    // The wrappers are given the address of this pointer, not its value.
    fx::Context* context = nullptr;
    TempDir dir;
};

TEST_F(ShaderWrappers, TypeBitsOfEachClass) {
    // The path "x" is never opened here: load is not called, so these values come from
    // construction alone.
    GcgEffect effect("e", "x", &context);
    EXPECT_EQ(effect.type, SHADER_TYPE_CG | SHADER_TYPE_EFFECT);
    EXPECT_FALSE(effect.loaded);
    EXPECT_TRUE(effect.passPending);
    GcgVertexShader vertex("v", "x", &context);
    EXPECT_EQ(vertex.type, SHADER_TYPE_CG | SHADER_TYPE_VERTEX);
    EXPECT_NE(vertex.profile, fx::Profile::Unknown);
}

TEST_F(ShaderWrappers, TwoPassLoopRunsTwiceEveryTime) {
    GcgEffect shader("two", dir.write("two.glfx", twoPasses), &context);
    testing::internal::CaptureStdout();
    ASSERT_EQ(shader.load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using technique Twice.\n");
    EXPECT_EQ(countPasses(shader), 2);
    EXPECT_EQ(countPasses(shader), 2);  // a finished loop starts again at the first pass
}

TEST_F(ShaderWrappers, VertexProgramLoopRunsOnce) {
    const std::string path = dir.write(
        "lone.vert", "uniform mat4 Transform;\nin vec4 aPosition;\n"
                     "void main() { gl_Position = Transform * aPosition; }\n");
    GcgVertexShader shader("lone", path, &context);
    ASSERT_EQ(shader.load(), 0) << context->lastListing();
    EXPECT_EQ(countPasses(shader), 1);
    EXPECT_EQ(countPasses(shader), 1);
    // An identity matrix reads the same by rows or by columns, so the test does not depend on the
    // storage order.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(shader.setMatrix("Transform", identity), 0);
    EXPECT_NE(shader.parameters.at("Transform"), nullptr);  // found by its GLSL name
}

TEST_F(ShaderWrappers, HandlesAreLookedUpOncePerName) {
    GcgEffect shader("cache", dir.write("cache.glfx", twoPasses), &context);
    testing::internal::CaptureStdout();
    ASSERT_EQ(shader.load(), 0);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(shader.setFloat4("Color", 1, 0, 0, 1), 0);
    EXPECT_EQ(shader.setFloat4("Color", 0, 1, 0, 1), 0);
    // Two different values for one name cost a single lookup.
    EXPECT_EQ(shader.lookupCount(), 1);
    // A parameter the effect lacks: null is cached, the call still succeeds.
    EXPECT_EQ(shader.setFloat("NoSuchThing", 1.0f), 0);
    EXPECT_EQ(shader.setFloat("NoSuchThing", 2.0f), 0);
    // One lookup for Color and one for NoSuchThing make 2; if a cached null were taken for a
    // missing entry, the second setFloat would raise it to 3.
    EXPECT_EQ(shader.lookupCount(), 2);
    EXPECT_EQ(shader.parameters.at("NoSuchThing"), nullptr);
}

TEST_F(ShaderWrappers, SettersRefuseWhileNotLoaded) {
    GcgEffect shader("unloaded", dir.write("u.glfx", twoPasses), &context);
    const float m[16] = {};
    EXPECT_EQ(shader.setFloat("Color", 1), 1);
    EXPECT_EQ(shader.setFloat2("Color", 1, 2), 1);
    EXPECT_EQ(shader.setFloat3("Color", 1, 2, 3), 1);
    EXPECT_EQ(shader.setFloat4("Color", 1, 2, 3, 4), 1);
    EXPECT_EQ(shader.setFloat4v("Color", m), 1);
    EXPECT_EQ(shader.setMatrix("Color", m), 1);
    EXPECT_EQ(shader.setMatrixArray("Color", 0, 1, m), 1);
    EXPECT_EQ(shader.setStateMatrix("Color", SHADER_STATE_MODELVIEW, SHADER_TRANSFORM_IDENTITY), 1);
    EXPECT_EQ(shader.setTexture("Color", 1), 1);
    EXPECT_EQ(shader.enableTexture("Color"), 1);
    EXPECT_EQ(shader.disableTexture("Color"), 1);
    // The refused calls left no entries behind, so names are still looked up afresh after a later
    // load.
    EXPECT_TRUE(shader.parameters.empty());
    EXPECT_FALSE(shader.nextPass());  // no technique chosen yet
}

TEST_F(ShaderWrappers, FailedCompileSkipsPrepare) {
    CountingEffect shader("broken", dir.write("broken.glfx", "technique {"), &context);
    testing::internal::CaptureStdout();
    EXPECT_EQ(shader.load(), 999);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(shader.prepareCalls, 0);
    EXPECT_FALSE(shader.loaded);
    EXPECT_NE(out.find("\nListing: "), std::string::npos) << out;
    EXPECT_NE(out.find("broken.glfx:1:"), std::string::npos) << out;
}

TEST_F(ShaderWrappers, FirstValidTechniqueIsUsed) {
    GcgEffect shader("fallback", dir.write("fallback.glfx", fallback), &context);
    testing::internal::CaptureStdout();
    ASSERT_EQ(shader.load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not validate technique Future. Skipping.\n"
              "Could not validate technique Exotic. Skipping.\n"
              "Using technique Plain.\n");

    // Drawing really goes through the technique that validated.
    OffscreenTarget target(8, 8);
    // Black holds no blue, so a blue pixel can only come from the quad.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    while (shader.nextPass()) {
        shader.setPassState();
        drawClipQuad(-1, -1, 1, 1);
        shader.resetPassState();
    }
    const auto p = target.pixel(4, 4);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[2], 255);
}

using ShaderWrappersDeathTest = ShaderWrappers;

TEST_F(ShaderWrappersDeathTest, NoValidTechniqueEndsTheProgram) {
    // In this style the child process starts the test binary anew and runs this test from its
    // beginning, instead of carrying on from a fork of a process with a live GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Keeps the programs and Future alone, so no technique is left to fall back on.
    const std::string onlyFuture = fallback.substr(0, fallback.find("technique Exotic"));
    const std::string path = dir.write("future.glfx", onlyFuture);
    // The expected status depends on the system: 999 & 0xFF is 231 where a parent sees only the
    // low byte, and 999 where the whole number is kept. The message is matched against the child's
    // stderr.
    EXPECT_EXIT(
        {
            GcgEffect shader("future", path, &context);
            shader.load();
        },
        testing::ExitedWithCode(test_system::exitStatusSeen(999)), "Error: Could not find a suiting effect for your hardware");
}
