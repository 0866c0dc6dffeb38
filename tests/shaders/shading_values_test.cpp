// The shading's curves at known inputs, evaluated by the GPU from the effect
// files themselves: the exposure's shoulder and the sun glint's widened lobe.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shaders/GcgShader.h"
#include "support/GlTestContext.h"

namespace {

std::string includeText(const std::string& name) {
    std::ifstream in(std::string(MOATLIGHT_SOURCE_DIR) + "/data/CG/include/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string glslList(const std::vector<float>& values) {
    std::string list;
    for (float v : values) list += (list.empty() ? "" : ", ") + std::to_string(v);
    return "float[](" + list + ")";
}

// The value of a GLSL expression of a and b, from an include, at each pair of
// inputs: one pixel each, the result divided by scale into the red channel.
// parameters: the effect parameters the include reads, declared before it.
std::vector<double> evaluate(const std::string& include, const std::string& expression, const std::vector<float>& a,
                             const std::vector<float>& b, double scale, const std::string& parameters = "") {
    auto ownContext = std::make_unique<fx::Context>();
    fx::Context* context = ownContext.get();
    TempDir dir;
    const int count = static_cast<int>(a.size());
    const std::string effect =
        parameters + "shared {\n" + includeText(include) +
        "\n}\n"
        "program VS { in vec4 aPosition; void main() { gl_Position = aPosition; } }\n"
        "program FS { out vec4 fragColor;\n"
        "    void main() {\n"
        "        int i = int(gl_FragCoord.x);\n"
        "        float a = " + glslList(a) + "[i], b = " + glslList(b) + "[i];\n"
        "        fragColor = vec4(vec3(" + expression + ") / " + std::to_string(scale) + ", 1.0);\n"
        "    } }\n"
        "technique Values { pass { VertexProgram = VS; FragmentProgram = FS; DepthTestEnable = false; } }\n";
    GcgEffect shader("values", dir.write("values.glfx", effect), &context);
    testing::internal::CaptureStdout();
    const int loaded = shader.load();
    const std::string listing = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loaded, 0) << listing;
    OffscreenTarget target(count, 1);
    target.bind();
    glViewport(0, 0, count, 1);
    while (shader.nextPass()) {
        shader.setPassState();
        drawClipQuad(-1, -1, 1, 1);
        shader.resetPassState();
    }
    glFinish();
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(target.pixel(i, 0)[0] / 255.0 * scale);
    return values;
}

}  // namespace

// Up to the knee (0.8) a value passes unchanged; above it the curve bends
// toward white with a continuous slope: 0.8 + 0.2 * over / (1 + over), where
// over is how far above the knee, in units of the 0.2 left to white.
TEST(ShadingValues, TheExposureShoulderAtKnownInputs) {
    ensureGlContext();
    const std::vector<float> in = {0.0f, 0.4f, 0.8f, 0.9f, 1.0f, 1.8f, 3.0f, 20.0f};
    const std::vector<double> out = {0.0, 0.4, 0.8, 0.8 + 0.2 * 0.5 / 1.5, 0.9, 0.8 + 0.2 * 5.0 / 6.0,
                                     0.8 + 0.2 * 11.0 / 12.0, 0.8 + 0.2 * 96.0 / 97.0};
    const std::vector<double> got = evaluate("exposure.glsl", "shoulder(vec3(a)).g + b", in, std::vector<float>(in.size(), 0.0f), 1.0);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(got[i], out[i], 1.5 / 255.0) << "shoulder(" << in[i] << ")";
}

// The glint's power, 120 on a single flank, drops as the pixel covers more
// slopes: by the averaged-away waves (weighted 0.64 / 4.41) and by the
// normal's change across the pixel, added to the roughness 2 / (power + 2).
TEST(ShadingValues, TheGlintWidensWithTheSlopesAPixelCovers) {
    ensureGlContext();
    const std::vector<float> averagedAway = {0.0f, 0.1f, 1.0f, 0.0f, 10.0f};
    const std::vector<float> acrossPixel = {0.0f, 0.0f, 0.0f, 0.18f, 0.0f};
    // 2 / w - 2 for w = 2/122 + averagedAway * 0.64/4.41 + acrossPixel, at most 1; at least 1.
    const std::vector<double> power = {120.0, 62.712, 10.382, 8.184, 1.0};
    const std::vector<double> got = evaluate("glint.glsl", "widenedGlintPower(a, b)", averagedAway, acrossPixel, 128.0,
                                            "float GlintPower : GlintPower = 120.0;\n");
    for (size_t i = 0; i < power.size(); ++i)
        EXPECT_NEAR(got[i], power[i], 0.6) << "averaged away " << averagedAway[i] << ", across the pixel " << acrossPixel[i];
}
