// Effect files, well-formed and broken: what creation returns and where the
// listing points.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fx/Context.h"
#include "fx/Effect.h"
#include "shaders/effect_fixtures.h"
#include "support/GlTestContext.h"
#include "support/TestSystem.h"

namespace {

// One row of the creation table: an effect text, the error code that creating it must leave
// behind, and a piece of the listing. The piece is matched as a plain substring, so a row may give
// a position such as "case.glfx:8:", a file name alone, or words of the message such as "not a
// regular file". An empty piece skips the listing check.
struct FileCase {
    const char* what;
    std::string text;
    fx::ErrorCode expected;
    std::string listingMentions;  // "name:line:" of the fault, or empty
};

// Swaps the first occurrence of one piece of text for another. The text comes in by value, so the
// shared fixture string stays as it is. A piece that isn't found fails the test but still returns
// the text unchanged; EXPECT is used because gtest's ASSERT macros can't stand in a function that
// returns a value. The message prints the piece, since rows are built before the loop names its
// case.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Creating an effect compiles and links GLSL, so each test needs a current GL context before its
// first line.
class EffectFiles : public ::testing::Test {
protected:
    void SetUp() override { ensureGlContext(); }
};

// Each row is a small edit of the solid colour fixture, written to a fresh folder and loaded
// through its own context, so neither files nor listings carry over from one row to the next.
TEST_F(EffectFiles, CreationResultsAndListings) {
    using fixtures::solidColor;
    const FileCase cases[] = {
        {"well-formed", solidColor, fx::ErrorCode::None, ""},
        {"missing semicolon in the wrapper",
         replaced(solidColor, "{1.0, 0.0, 0.0, 1.0};", "{1.0, 0.0, 0.0, 1.0}"),
         fx::ErrorCode::InvalidEffect, "case.glfx:2:"},
        {"GLSL compile error", replaced(solidColor, "fragColor = Color;", "fragColor = Colr;"),
         fx::ErrorCode::CompileFailed, "case.glfx:8:"},
        {"GLSL error in an included file",
         replaced(solidColor, "    out vec4 fragColor;\n", "#include \"inc/broken.glsl\"\n    out vec4 fragColor;\n"),
         fx::ErrorCode::CompileFailed, "broken.glsl:2:"},
        {"link error",
         replaced(replaced(solidColor, "    out vec4 fragColor;\n", "    vec4 definedNowhere();\n    out vec4 fragColor;\n"),
                  "fragColor = Color;", "fragColor = definedNowhere();"),
         fx::ErrorCode::CompileFailed, "case.glfx:12:"},
        {"unknown render state",
         replaced(solidColor, "FragmentProgram = FS; }", "FragmentProgram = FS; Blending = true; }"),
         fx::ErrorCode::InvalidEffect, "case.glfx:11:"},
        {"unknown state value",
         replaced(solidColor, "FragmentProgram = FS; }", "FragmentProgram = FS; DepthFunc = Sometimes; }"),
         fx::ErrorCode::InvalidEffect, "case.glfx:11:"},
        {"missing program", replaced(solidColor, "FragmentProgram = FS;", "FragmentProgram = Nope;"),
         fx::ErrorCode::InvalidEffect, "case.glfx:11:"},
        {"pass without a fragment program", replaced(solidColor, " FragmentProgram = FS;", ""),
         fx::ErrorCode::InvalidEffect, "case.glfx:11:"},
        {"unknown declaration", "texture2D Picture;\n" + solidColor, fx::ErrorCode::InvalidEffect,
         "case.glfx:1:"},
        {"unclosed GLSL block", solidColor.substr(0, solidColor.find("technique")).substr(0, 60),
         fx::ErrorCode::InvalidEffect, "case.glfx:2:"},
        {"no technique", solidColor.substr(0, solidColor.find("technique")),
         fx::ErrorCode::InvalidEffect, "case.glfx"},
        {"technique without a pass",
         solidColor.substr(0, solidColor.find("technique")) + "technique Empty {\n}\n",
         fx::ErrorCode::InvalidEffect, "case.glfx:10:"},
        {"missing included effect file", "#include \"nowhere.glfxh\"\n" + solidColor,
         fx::ErrorCode::InvalidEffect, "case.glfx:1:"},
        // Hostile includes fail cleanly: no exception, no endless read.
        {"included effect file with a name too long for the system",
         "#include \"" + std::string(5000, 'n') + ".glfxh\"\n" + solidColor, fx::ErrorCode::InvalidEffect,
         "case.glfx:1:"},
        {"included effect file that is a device", "#include \"" + std::string(test_system::deviceFile) + "\"\n" + solidColor,
         fx::ErrorCode::InvalidEffect, "not a regular file"},
        {"included effect file that is a folder", "#include \"inc\"\n" + solidColor, fx::ErrorCode::InvalidEffect,
         "not a regular file"},
        {"GLSL include of a device",
         replaced(solidColor, "    out vec4 fragColor;\n", "#include \"" + std::string(test_system::deviceFile) + "\"\n    out vec4 fragColor;\n"),
         fx::ErrorCode::CompileFailed, "not a regular file"},
        {"GLSL include with a name too long for the system",
         replaced(solidColor, "    out vec4 fragColor;\n", "#include \"" + std::string(5000, 'g') + "\"\n    out vec4 fragColor;\n"),
         fx::ErrorCode::CompileFailed, "case.glfx:7:"},
        // A name of a megabyte: read without recursing once per character.
        {"GLSL include with a name of a megabyte",
         replaced(solidColor, "    out vec4 fragColor;\n", "#include \"" + std::string(1 << 20, 'g') + "\"\n    out vec4 fragColor;\n"),
         fx::ErrorCode::CompileFailed, "case.glfx:7:"},
        // Each level includes the next twice: 2^13 copies of the last, 32 MB
        // expanded; refused at the bound instead of freezing the demo.
        {"GLSL includes that fan out",
         replaced(solidColor, "    out vec4 fragColor;\n", "#include \"inc/fan0.glsl\"\n    out vec4 fragColor;\n"),
         fx::ErrorCode::CompileFailed, "expand to more than 16 MB"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("inc/broken.glsl", "// helper\nfloat helper() { return undefinedThing; }\n");
        // Fourteen files give thirteen doublings: fan0 to fan12 each include the next one twice,
        // and fan13 is the leaf, a comment of 4004 bytes. The names inside carry no "inc/", so
        // they have to be found beside the file that includes them.
        constexpr int FAN_LEVELS = 14;
        for (int level = 0; level < FAN_LEVELS; ++level) {
            const std::string next = "#include \"fan" + std::to_string(level + 1) + ".glsl\"\n";
            dir.write("inc/fan" + std::to_string(level) + ".glsl",
                      level + 1 < FAN_LEVELS ? next + next : "// " + std::string(4000, 'x') + "\n");
        }
        const std::string path = dir.write("case.glfx", c.text);
        fx::Context context;
        // Declared after the context and the folder, so the effect is destroyed before both.
        std::unique_ptr<fx::Effect> effect = context.createEffectFromFile(path);
        EXPECT_EQ(context.lastError(), c.expected) << context.lastListing();
        // An effect comes back exactly when the code is None; a failure must never hand out a
        // half-built one.
        EXPECT_EQ(effect != nullptr, c.expected == fx::ErrorCode::None) << context.lastListing();
        if (!c.listingMentions.empty()) {
            EXPECT_NE(context.lastListing().find(c.listingMentions), std::string::npos)
                << "listing:\n" << context.lastListing();
        }
    }
}

TEST_F(EffectFiles, MissingFileAndBackslashPaths) {
    TempDir dir;
    // Written with a forward slash and asked for below with a backslash, so the load works only if
    // the separator is converted when the file is opened.
    dir.write("CG/solid.glfx", fixtures::solidColor);
    fx::Context context;
    EXPECT_EQ(context.createEffectFromFile(dir.path("CG\\nothing.glfx")), nullptr);
    // A file that can't be opened has its own code, apart from InvalidEffect for one that was read
    // and refused.
    EXPECT_EQ(context.lastError(), fx::ErrorCode::FileNotReadable);

    std::unique_ptr<fx::Effect> effect = context.createEffectFromFile(dir.path("CG\\solid.glfx"));
    ASSERT_NE(effect, nullptr) << context.lastListing();
    EXPECT_EQ(effect->fileName(), dir.path("CG\\solid.glfx"));  // stored as given
    EXPECT_TRUE(context.isEffect(effect.get()));
    // Keeps only the address. The object is destroyed by the reset, so isEffect has to answer by
    // comparing addresses, without reading through the pointer, and the context must have dropped
    // the effect by then.
    const fx::Effect* gone = effect.get();
    effect.reset();
    EXPECT_FALSE(context.isEffect(gone));
}

// The techniques stand above the programs they name, so names must be resolved after the whole
// file is read. First requires an extension that doesn't exist: it stays in the list as invalid,
// and creation still succeeds.
TEST_F(EffectFiles, TechniquesInFileOrderWithDefaultsAndSemantics) {
    TempDir dir;
    const std::string text =
        "float Strength : BumpStrength = 0.5;\n"
        "vec3 Tint = {0.1, 0.2, 0.3};\n"
        "sampler2D A : ColorMap = sampler_state { Unit = 3; };\n"
        "sampler2D B : NormalMap;\n"
        "sampler2D C : ShadowMap = sampler_state { MinFilter = Nearest; };\n"
        "technique First {\n"
        "    Require = \"GL_MOATLIGHT_no_such_extension\";\n"
        "    pass { VertexProgram = VS; FragmentProgram = FS; }\n"
        "}\n"
        "technique Second {\n"
        "    pass One { VertexProgram = VS; FragmentProgram = FS; }\n"
        "    pass Two { VertexProgram = VS; FragmentProgram = FS; DepthMask = false; }\n"
        "}\n"
        "program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }\n"
        "program FS { out vec4 c; void main() { c = vec4(Tint * Strength, 1.0) + texture(A, vec2(0.0)) + texture(B, vec2(0.0)) + texture(C, vec2(0.0)); } }\n";
    fx::Context context;
    auto effect = context.createEffectFromFile(dir.write("e.glfx", text));
    ASSERT_NE(effect, nullptr) << context.lastListing();

    fx::Technique* first = effect->firstTechnique();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "First");
    EXPECT_FALSE(first->valid());
    fx::Technique* second = first->next();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), "Second");
    EXPECT_TRUE(second->valid());
    EXPECT_EQ(second->next(), nullptr);
    ASSERT_NE(second->firstPass(), nullptr);
    EXPECT_EQ(second->firstPass()->name(), "One");
    EXPECT_EQ(second->firstPass()->next()->name(), "Two");
    EXPECT_EQ(second->firstPass()->next()->next(), nullptr);

    // Looked up by semantic; the name stands in when there is none.
    ASSERT_NE(effect->parameterBySemantic("BumpStrength"), nullptr);
    // A declared semantic hides the variable's own name, so Strength is found only as
    // BumpStrength.
    EXPECT_EQ(effect->parameterBySemantic("Strength"), nullptr);
    EXPECT_FLOAT_EQ(effect->parameterBySemantic("BumpStrength")->values()[0], 0.5f);
    ASSERT_NE(effect->parameterBySemantic("Tint"), nullptr);
    EXPECT_FLOAT_EQ(effect->parameterBySemantic("Tint")->values()[2], 0.3f);
    // Explicit units stay, the others take the lowest free ones in order.
    EXPECT_EQ(effect->parameterBySemantic("ColorMap")->unit(), 3);
    EXPECT_EQ(effect->parameterBySemantic("NormalMap")->unit(), 0);
    EXPECT_EQ(effect->parameterBySemantic("ShadowMap")->unit(), 1);
}

TEST_F(EffectFiles, DocumentedExampleLoads) {
    // The example of docs/effects.md, with the demo's include files beside it.
    std::ifstream doc(std::string(MOATLIGHT_SOURCE_DIR) + "/docs/effects.md");
    ASSERT_TRUE(doc) << "docs/effects.md";
    std::stringstream text;
    text << doc.rdbuf();
    const std::string markdown = text.str();
    // The opening fence with its newline is 8 characters, so the example starts at start + 8 and
    // its length is end - start - 8. Only the first glsl block of the document is loaded.
    const size_t start = markdown.find("```glsl\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = markdown.find("```\n", start + 8);
    const std::string example = markdown.substr(start + 8, end - start - 8);

    TempDir dir;
    // The example's includes are relative, so the copy has to sit next to example.glfx.
    std::filesystem::copy(std::string(MOATLIGHT_SOURCE_DIR) + "/data/CG/include", dir.path("include"),
                          std::filesystem::copy_options::recursive);
    fx::Context context;
    auto effect = context.createEffectFromFile(dir.write("example.glfx", example));
    ASSERT_NE(effect, nullptr) << context.lastListing();
    ASSERT_NE(effect->firstTechnique(), nullptr);
    EXPECT_TRUE(effect->firstTechnique()->next()->valid());
    EXPECT_NE(effect->parameterBySemantic("BoneTransformations"), nullptr);
}

// The texture starts at 16 and the sampler asks for 1; reading 1 back from the texture shows that
// the sampler's value was written over it. Nothing is drawn.
TEST_F(EffectFiles, ASamplersAnisotropyHoldsWhereItsTextureIsBound) {
    TempDir dir;
    const std::string text =
        "sampler2D A : DetailMap = sampler_state { MinFilter = LinearMipMapLinear; MaxAnisotropy = 1; Unit = 0; };\n"
        "technique T { pass { VertexProgram = VS; FragmentProgram = FS; } }\n"
        "program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }\n"
        "program FS { out vec4 c; void main() { c = texture(A, vec2(0.5)); } }\n";
    fx::Context context;
    auto effect = context.createEffectFromFile(dir.write("e.glfx", text));
    ASSERT_NE(effect, nullptr) << context.lastListing();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The texture cache gives every texture the GL's largest anisotropy.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 16.0f);
    fx::Parameter* detail = effect->parameterBySemantic("DetailMap");
    ASSERT_NE(detail, nullptr);
    detail->setTexture(texture);
    fx::Pass* pass = effect->firstTechnique()->firstPass();
    pass->setState();
    // Comes after setTexture and setState, so the texture is known and the pass is active when it
    // is enabled.
    detail->setTextureEnabled(true);
    GLfloat anisotropy = 0.0f;
    // glGetTexParameterfv reads whatever is bound to the active unit, so the texture is bound
    // again in case the calls above changed either.
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(anisotropy, 1.0f);
    pass->resetState();
    glDeleteTextures(1, &texture);

    // Zero, 17 and a word in place of a number must each be refused, with a listing that names the
    // setting. A new context for each value keeps an earlier listing from satisfying the check.
    for (const char* bad : {"0", "17", "Linear"}) {
        fx::Context other;
        EXPECT_EQ(other.createEffectFromFile(dir.write("bad.glfx", replaced(text, "MaxAnisotropy = 1", std::string("MaxAnisotropy = ") + bad))),
                  nullptr)
            << bad;
        EXPECT_NE(other.lastListing().find("MaxAnisotropy must be"), std::string::npos) << other.lastListing();
    }
}
