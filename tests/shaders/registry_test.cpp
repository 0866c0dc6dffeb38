// The shader registry: keys, result codes, recompilation and the effect list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Console.h"
#include "shaders/GShaderRegistry.h"
#include "shaders/GcgShader.h"
#include "shaders/effect_fixtures.h"
#include "support/GlTestContext.h"

namespace {

// Effect requests need both bits: the CG bit with the fragment bit, or the effect bit with OTHER
// in place of CG, is answered with 999 below.
constexpr int EFFECT = SHADER_TYPE_CG | SHADER_TYPE_EFFECT;

// Redirects stdout while the action runs. Googletest allows one stdout capture at a time, so calls
// must not nest. A failing EXPECT inside the action prints its message into the returned text as
// well.
std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

// The tests work on the registry that instance() hands out, and nothing here empties it. Keys
// added by one test can therefore still be present in the next, which is why each test uses keys
// of its own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        setColorMode(ColorMode::Auto);
    }
    // Some tests switch the mode to Never or Always. Resetting it here also covers a test that an
    // ASSERT ends early.
    void TearDown() override { setColorMode(ColorMode::Auto); }

    GShaderRegistry& registry = *GShaderRegistry::instance();
    TempDir dir;
};

TEST_F(Registry, AddGetAndDuplicateKeys) {
    const std::string solid = dir.write("solid.glfx", fixtures::solidColor);
    EXPECT_EQ(registry.getShader("reg_solid"), nullptr);
    // A lookup through a map's operator[] would also return null but leave an entry behind; the
    // count of 0 rules that out.
    EXPECT_EQ(registry.shaders.count("reg_solid"), 0u);  // looking never registers

    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.addShader("reg_solid", solid, EFFECT), 0); }),
              "Using technique Solid.\n");
    GShader* first = registry.getShader("reg_solid");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "reg_solid");
    EXPECT_EQ(first->fileName, solid);

    // The same key again keeps the object, even for another file.
    EXPECT_EQ(registry.addShader("reg_solid", dir.path("other.glfx"), EFFECT), 0);
    // other.glfx is never written, and a missing file under a new key gives 999. The 0 above thus
    // shows that a known key is answered without loading the file.
    EXPECT_EQ(registry.getShader("reg_solid"), first);
    EXPECT_EQ(first->fileName, solid);
}

TEST_F(Registry, ResultCodesOfOddRequests) {
    const std::string solid = dir.write("solid.glfx", fixtures::solidColor);
    // Type 0 has a result code of its own, 2, and the context exists even though the request is
    // refused.
    EXPECT_EQ(registry.addShader("reg_type0", solid, 0), 2);
    EXPECT_TRUE(registry.contextCreated);
    EXPECT_NE(registry.cgContext, nullptr);
    EXPECT_EQ(registry.getShader("reg_type0"), nullptr);

    // The file itself is a valid effect, so the 999 comes from the type bits alone.
    EXPECT_EQ(registry.addShader("reg_fragment", solid, SHADER_TYPE_CG | SHADER_TYPE_FRAGMENT), 999);
    EXPECT_EQ(registry.addShader("reg_other", solid, SHADER_TYPE_OTHER | SHADER_TYPE_EFFECT), 999);
    EXPECT_EQ(registry.getShader("reg_fragment"), nullptr);

    // A file that does not compile leaves the key unregistered.
    const std::string out = captured(
        [&] { EXPECT_EQ(registry.addShader("reg_missing", dir.path("missing.glfx"), EFFECT), 999); });
    EXPECT_NE(out.find("Listing: "), std::string::npos);
    EXPECT_EQ(registry.getShader("reg_missing"), nullptr);

    // Beginning or ending an unknown key does nothing and counts as success, while recompiling one
    // is an error that prints nothing.
    EXPECT_EQ(registry.beginShader("reg_never"), 0);
    EXPECT_EQ(registry.endShader("reg_never"), 0);
    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.recompileShader("reg_never", EFFECT), 999); }), "");
    EXPECT_EQ(registry.getShader("reg_never"), nullptr);
}

TEST_F(Registry, BeginAndEndOfAnEffectAndAVertexProgram) {
    captured([&] {
        registry.addShader("reg_begin", dir.write("begin.glfx", fixtures::solidColor), EFFECT);
    });
    EXPECT_EQ(registry.beginShader("reg_begin"), 0);
    // An effect has no profile: ending it reports 999, which callers ignore.
    EXPECT_EQ(registry.endShader("reg_begin"), 999);

    const std::string vert =
        dir.write("lone.vert", "in vec4 aPosition;\nvoid main() { gl_Position = aPosition; }\n");
    ASSERT_EQ(registry.addShader("reg_vertex", vert, SHADER_TYPE_CG | SHADER_TYPE_VERTEX), 0);
    // A lone vertex program is bound by beginShader itself and unbound by endShader, without a
    // pass loop in between.
    EXPECT_EQ(registry.beginShader("reg_vertex"), 0);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_NE(program, 0);
    EXPECT_EQ(registry.endShader("reg_vertex"), 0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
}

TEST_F(Registry, RecompileReplacesOrKeepsTheShader) {
    const std::string path = dir.write("live.glfx", fixtures::solidColor);
    captured([&] { registry.addShader("reg_live", path, EFFECT); });
    GShader* before = registry.getShader("reg_live");
    // Setting a value puts "Color" into the old object's handle cache, so the empty cache checked
    // after the recompile can only belong to a new object.
    before->setFloat4("Color", 0, 0, 1, 1);
    ASSERT_FALSE(before->parameters.empty());

    setColorMode(ColorMode::Never);
    std::string out = captured([&] { EXPECT_EQ(registry.recompileShader("reg_live", EFFECT), 0); });
    EXPECT_EQ(out, "Using technique Solid.\nSuccessfully recompiled shader \"reg_live\"\n");
    GShader* after = registry.getShader("reg_live");
    // A failed recompile keeps the old shader, so the new one has to be built while the old one
    // still exists. That is why the two addresses differ. From here on the old pointer is only
    // compared, not followed.
    EXPECT_NE(after, before);
    EXPECT_TRUE(after->parameters.empty());  // a new object starts with an empty cache

    // A broken file: the red line, and the working shader stays.
    std::ofstream(path) << "technique Broken {\n";
    // The result is 0 for a failed compile too. For a registered key only the printed line tells
    // success from failure.
    out = captured([&] { EXPECT_EQ(registry.recompileShader("reg_live", EFFECT), 0); });
    EXPECT_NE(out.find("live.glfx:2:"), std::string::npos) << out;
    EXPECT_NE(out.find("Error: shader \"reg_live\" didn't compile!\n"), std::string::npos) << out;
    EXPECT_EQ(registry.getShader("reg_live"), after);
    EXPECT_TRUE(after->loaded);
    EXPECT_EQ(registry.beginShader("reg_live"), 0);
    EXPECT_TRUE(after->nextPass());
    // The effect has one pass, so this call returns false at once and finishes the loop. The next
    // nextPass on this shader then starts a new loop and can return true.
    while (after->nextPass()) {
    }
    registry.endShader("reg_live");

    // An edit that compiles but leaves no technique this GL validates: during a
    // session the demo goes on with the old effect (only start-up ends with 999).
    std::string unusable = fixtures::solidColor;
    // 18 is the length of "technique Solid {\n" with the newline counted as one character. If the
    // fixture's text changed, find would return npos and replace would throw.
    unusable.replace(unusable.find("technique Solid {\n"), 18, "technique Solid {\n    Require = \"GL_NV_no_such_extension\";\n");
    std::ofstream(path) << unusable;
    out = captured([&] { EXPECT_EQ(registry.recompileShader("reg_live", EFFECT), 0); });
    EXPECT_NE(out.find("Error: shader \"reg_live\" didn't compile!\n"), std::string::npos) << out;
    EXPECT_EQ(registry.getShader("reg_live"), after);
    EXPECT_EQ(registry.beginShader("reg_live"), 0);
    EXPECT_TRUE(after->nextPass());
    registry.endShader("reg_live");
}

TEST_F(Registry, RecompileLineColoursOnlyOnATerminal) {
    const std::string path = dir.write("colour.glfx", fixtures::solidColor);
    captured([&] { registry.addShader("reg_colour", path, EFFECT); });

    // Captured output is no terminal: plain text.
    std::string out = captured([&] { registry.recompileShader("reg_colour", EFFECT); });
    EXPECT_EQ(out.find('\033'), std::string::npos) << out;

    setColorMode(ColorMode::Always);
    out = captured([&] { registry.recompileShader("reg_colour", EFFECT); });
    // 92 is bright green and 91 below is bright red. The reset code comes after the newline, so
    // the colour spans the whole line.
    EXPECT_NE(out.find("\033[92mSuccessfully recompiled shader \"reg_colour\"\n\033[0m"),
              std::string::npos) << out;
    std::ofstream(path) << "oops";
    out = captured([&] { registry.recompileShader("reg_colour", EFFECT); });
    EXPECT_NE(out.find("\033[91mError: shader \"reg_colour\" didn't compile!\n\033[0m"),
              std::string::npos) << out;
}

TEST_F(Registry, LoadShadersRegistersTheWholeEffectList) {
    // The tests run from the build folder, where Data/CG holds the demo's effects.
    ASSERT_TRUE(std::filesystem::exists("Data/CG/blur.glfx"));
    const std::string out = captured([&] { EXPECT_EQ(registry.loadShaders(), 0); });
    size_t usingLines = 0;
    for (size_t at = out.find("Using technique "); at != std::string::npos;
         at = out.find("Using technique ", at + 1)) {
        ++usingLines;
    }
    // Each effect that loads prints one such line for its chosen technique, so this number has to
    // follow the effect list when an entry is added or removed.
    EXPECT_EQ(usingLines, 11u) << out;
    for (const EffectListEntry& entry : GShaderRegistry::effectList()) {
        // Names the key in any failure message, since the checks below are the same for every
        // entry.
        SCOPED_TRACE(entry.key);
        GShader* shader = registry.getShader(entry.key);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->fileName, entry.fileName);  // backslashes kept as given
        EXPECT_EQ(shader->type, SHADER_TYPE_CG | SHADER_TYPE_EFFECT);
    }
    // "cg_blur" routes three passes.
    GShader* blur = registry.getShader("cg_blur");
    // The loop only counts passes, so it sets no pass state and draws nothing. It runs until
    // nextPass returns false, which leaves the effect ready for another loop.
    registry.beginShader("cg_blur");
    int passes = 0;
    while (blur->nextPass()) ++passes;
    EXPECT_EQ(passes, 3);
}
