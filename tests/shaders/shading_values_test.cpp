// The shading's curves at known inputs, evaluated by the GPU from the effect
// files themselves: the exposure's shoulder and the sun glint's widened lobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// toward white with a continuous slope and reaches it at 3: 0.8 + 0.2 *
// over (1 + over / 11²) / (1 + over), where over is how far above the knee,
// in units of the 0.2 left to white (11 at 3), and white beyond.
TEST(ShadingValues, TheExposureShoulderAtKnownInputs) {
    ensureGlContext();
    const std::vector<float> in = {0.0f, 0.4f, 0.8f, 0.9f, 1.0f, 1.8f, 2.9f, 3.0f, 20.0f};
    const std::vector<double> out = {0.0, 0.4, 0.8, 0.8 + 0.2 * 0.5 * (1 + 0.5 / 121) / 1.5, 0.8 + 0.2 * (1 + 1.0 / 121) / 2,
                                     0.8 + 0.2 * 5 * (1 + 5.0 / 121) / 6, 0.8 + 0.2 * 10.5 * (1 + 10.5 / 121) / 11.5, 1.0, 1.0};
    // Read back on a scale of 2: a curve that went on past white would show.
    const std::vector<double> got = evaluate("exposure.glsl", "shoulder(vec3(a)).g + b", in, std::vector<float>(in.size(), 0.0f), 2.0);
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(got[i], out[i], 3.0 / 255.0) << "shoulder(" << in[i] << ")";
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

namespace {

// The water's depth terms with round parameters: the main view from 1 to 5000.
constexpr float NEAR = 1.0f, FAR = 5000.0f;
const std::string WATER_PARAMETERS =
    "vec2 DepthUnproject : DepthUnproject = {" + std::to_string((FAR + NEAR) / (NEAR - FAR)) + ", " +
    std::to_string(2.0f * FAR * NEAR / (NEAR - FAR)) +
    "};\n"
    "vec3 Extinction : Extinction = {0.1, 0.05, 0.02};\n"
    "vec3 DeepColor : DeepColor = {0.2, 0.4, 0.6};\n"
    "vec3 SiltColor : SiltColor = {1.0, 0.5, 0.25};\n"
    "float SiltDepth : SiltDepth = 8.0;\n"
    "float ShoreFade : ShoreFade = 2.0;\n"
    "float FoamWidth : FoamWidth = 1.0;\n";

// The window depth of a point that far along the view's axis.
float windowDepthAt(float distance) {
    const float a = (FAR + NEAR) / (NEAR - FAR), b = 2.0f * FAR * NEAR / (NEAR - FAR);
    return ((-a * distance + b) / distance + 1.0f) / 2.0f;
}

}  // namespace

// A depth of the refraction image back to its distance, the water a ray
// crosses between the surface and the bed, and what that water does to the
// bed's light: each channel kept as exp(-extinction * thickness), the rest
// the murk's colour.
TEST(ShadingValues, TheWaterBetweenSurfaceAndBedAtKnownDepths) {
    ensureGlContext();
    const std::vector<float> distances = {1.0f, 30.0f, 50.0f, 400.0f, 4000.0f};
    std::vector<float> depths;
    for (float d : distances) depths.push_back(windowDepthAt(d));
    const std::vector<double> ratio = evaluate("water_depth.glsl", "viewDistance(a) / b", depths, distances, 2.0, WATER_PARAMETERS);
    for (size_t i = 0; i < distances.size(); ++i) EXPECT_NEAR(ratio[i], 1.0, 0.02) << "at " << distances[i];

    // Surface at 30, bed at 50 along the axis, the ray 1.25 times as long: 25 units of water; a bed before the surface, none.
    const std::vector<double> thickness = evaluate(
        "water_depth.glsl", "waterThickness(a, b, 1.25)", {30.0f, 30.0f, 50.0f}, {50.0f, 30.0f, 30.0f}, 64.0, WATER_PARAMETERS);
    EXPECT_NEAR(thickness[0], 25.0, 0.3);
    EXPECT_NEAR(thickness[1], 0.0, 0.3);
    EXPECT_NEAR(thickness[2], 0.0, 0.3);

    // A white bed through 0, 10 and 40 units: red dies first, the murk takes its place.
    const std::vector<float> through = {0.0f, 10.0f, 40.0f};
    const std::vector<float> white(through.size(), 1.0f);
    const std::vector<double> red = evaluate("water_depth.glsl", "throughWater(vec3(a), b).r", white, through, 1.0, WATER_PARAMETERS);
    const std::vector<double> blue = evaluate("water_depth.glsl", "throughWater(vec3(a), b).b", white, through, 1.0, WATER_PARAMETERS);
    for (size_t i = 0; i < through.size(); ++i) {
        const double keptRed = std::exp(-0.1 * through[i]), keptBlue = std::exp(-0.02 * through[i]);
        EXPECT_NEAR(red[i], keptRed + 0.2 * (1 - keptRed), 1.5 / 255) << through[i] << " units";
        EXPECT_NEAR(blue[i], keptBlue + 0.6 * (1 - keptBlue), 1.5 / 255) << through[i] << " units";
    }
    // A black bed under 40 units is all murk, a quarter of the way to its colour at 10.
    const std::vector<double> murk = evaluate("water_depth.glsl", "throughWater(vec3(a), b).r", {0.0f, 0.0f}, {40.0f, 2.8768f}, 1.0, WATER_PARAMETERS);
    EXPECT_NEAR(murk[0], 0.2 * (1 - std::exp(-4.0)), 1.5 / 255);
    EXPECT_NEAR(murk[1], 0.2 * 0.25, 1.5 / 255);
}

// A pixel's column of water from the window depths of the surface (30 along
// the axis) and the bed (50), the eye 37.5 away and the ray's steepness 0.6:
// 25 units along the ray, 15 under the surface. The bed seen through a column
// is silted by its depth under the surface and dimmed along the ray.
TEST(ShadingValues, APixelsColumnOfWaterAlongTheRayAndUnderTheSurface) {
    ensureGlContext();
    const std::vector<float> surface(2, windowDepthAt(30.0f)), bed(2, windowDepthAt(50.0f));
    const std::vector<double> along = evaluate("water_depth.glsl", "waterColumn(a, b, 37.5, 0.6).x", surface, bed, 64.0, WATER_PARAMETERS);
    const std::vector<double> under = evaluate("water_depth.glsl", "waterColumn(a, b, 37.5, 0.6).y", surface, bed, 64.0, WATER_PARAMETERS);
    EXPECT_NEAR(along[0], 25.0, 0.4);
    EXPECT_NEAR(under[0], 15.0, 0.4);
    // A white bed, 30 units of water along the ray and 4 under the surface:
    // half silted (SiltColor's red 1, blue 0.25), then each channel kept as
    // exp(-extinction * 30), the rest the murk.
    const std::vector<double> red =
        evaluate("water_depth.glsl", "seenThroughWater(vec3(1.0), vec2(a, b)).r", {30.0f}, {4.0f}, 1.0, WATER_PARAMETERS);
    const std::vector<double> blue =
        evaluate("water_depth.glsl", "seenThroughWater(vec3(1.0), vec2(a, b)).b", {30.0f}, {4.0f}, 1.0, WATER_PARAMETERS);
    const double keptRed = std::exp(-0.1 * 30), keptBlue = std::exp(-0.02 * 30);
    EXPECT_NEAR(red[0], 1.0 * keptRed + 0.2 * (1 - keptRed), 1.5 / 255);
    EXPECT_NEAR(blue[0], (1.0 + (0.25 - 1.0) * 0.5) * keptBlue + 0.6 * (1 - keptBlue), 1.5 / 255);
}

// Under the water the bed turns to silt with depth; the surface fades out
// toward the shore over ShoreFade units of depth, where a line of foam lies
// within FoamWidth of it, only where the waves' pattern is high, and not on dry land.
TEST(ShadingValues, SiltShoreAndFoamFollowTheDepthBelowTheSurface) {
    ensureGlContext();
    // A pure red bed (grey 0.30): mud is grey times SiltColor, all of it from SiltDepth down.
    const std::vector<float> below = {0.0f, 4.0f, 8.0f, 20.0f};
    const std::vector<double> silt =
        evaluate("water_depth.glsl", "siltedBed(vec3(1.0, 0.0, 0.0), a).r", below, std::vector<float>(below.size(), 0.0f), 1.0, WATER_PARAMETERS);
    const std::vector<double> expectedSilt = {1.0, 1.0 + (0.30 - 1.0) * 0.5, 0.30, 0.30};
    for (size_t i = 0; i < below.size(); ++i) EXPECT_NEAR(silt[i], expectedSilt[i], 1.5 / 255) << below[i] << " below";

    const std::vector<double> cover =
        evaluate("water_depth.glsl", "shoreCover(a)", {0.0f, 1.0f, 2.0f, 30.0f}, {0, 0, 0, 0}, 1.0, WATER_PARAMETERS);
    const std::vector<double> expectedCover = {0.0, 0.5, 1.0, 1.0};
    for (size_t i = 0; i < cover.size(); ++i) EXPECT_NEAR(cover[i], expectedCover[i], 1.5 / 255) << "cover " << i;

    // (depth, pattern): at the shore with a high pattern, foam; a low pattern,
    // deeper than FoamWidth, or no water at all: none.
    const std::vector<double> foam = evaluate("water_depth.glsl", "foamAt(a, b)", {0.1f, 0.1f, 1.5f, 0.0f, 0.5f},
                                              {1.0f, 0.2f, 1.0f, 1.0f, 1.0f}, 1.0, WATER_PARAMETERS);
    EXPECT_NEAR(foam[0], 1.0 - (0.1 * 0.1 * (3 - 2 * 0.1)), 1.5 / 255);
    EXPECT_NEAR(foam[1], 0.0, 1.5 / 255);
    EXPECT_NEAR(foam[2], 0.0, 1.5 / 255);
    EXPECT_NEAR(foam[3], 0.0, 1.5 / 255);
    EXPECT_NEAR(foam[4], 0.5, 1.5 / 255);
}

// The air far away: nothing nearer than HazeNear, then smoothly more of the
// haze's colour, HazeStrength of it from HazeFar on.
TEST(ShadingValues, TheAirHazesTheLandFromNearToFar) {
    ensureGlContext();
    const std::string haze = "vec3 HazeColor : HazeColor = {1.0, 1.0, 1.0};\n"
                             "float HazeNear : HazeNear = 600.0;\n"
                             "float HazeFar : HazeFar = 2200.0;\n"
                             "float HazeStrength : HazeStrength = 0.75;\n";
    const std::vector<float> distances = {0.0f, 600.0f, 1000.0f, 1400.0f, 2200.0f, 5000.0f};
    const std::vector<double> got =
        evaluate("haze.glsl", "hazed(vec3(a), b).r", std::vector<float>(distances.size(), 0.0f), distances, 1.0, haze);
    for (size_t i = 0; i < distances.size(); ++i) {
        const double t = std::clamp((distances[i] - 600.0) / 1600.0, 0.0, 1.0);
        EXPECT_NEAR(got[i], 0.75 * t * t * (3 - 2 * t), 1.5 / 255) << distances[i] << " units away";
    }
}
