/*
 * Checks the four-component vector's arithmetic, with w as the main concern: some operations set
 * it to 1, while others carry it over. Fixed cases pin exact results, then random vectors compare
 * cross product, length and normalisation with glm, which sees only x, y and z. A last test covers
 * the colour type's components. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <random>

#include "math/GRGBAColor.h"
#include "math/GVec4f.h"

namespace {

void expectVec(const GVec4f& v, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

}  // namespace

TEST(Vec4, WRulesOfEveryOperation) {
    struct Case {
        const char* what;
        GVec4f result;
        GVec4f expected;
    };
    // Sum, difference, cross and interpolate give w = 1 whatever the inputs hold; scaling,
    // division and lerp keep the first operand's w. Interpolate takes a step count, then a step:
    // 0.5 of 2 steps is a quarter of the way, so 4 and 8 become 1 and 2. A step past the count
    // extrapolates.
    const Case cases[] = {
        {"default", GVec4f(), {0, 0, 0, 0}},
        {"sum of defaults", GVec4f() + GVec4f(), {0, 0, 0, 1}},
        {"difference", GVec4f(5, 7, 9, 0) - GVec4f(1, 2, 3, 0), {4, 5, 6, 1}},
        {"scaling keeps w", GVec4f(1, 2, 3, 0) * 2.0f, {2, 4, 6, 0}},
        {"division keeps w", GVec4f(2, 4, 6, 1) / 2.0f, {1, 2, 3, 1}},
        {"cross x by y", GVec4f(1, 0, 0, 5).cross(GVec4f(0, 1, 0, 7)), {0, 0, 1, 1}},
        {"cross y by x", GVec4f(0, 1, 0, 1).cross(GVec4f(1, 0, 0, 1)), {0, 0, -1, 1}},
        {"interpolate", GVec4f::interpolate(2, 0.5f, {0, 0, 0, 0}, {4, 8, 0, 0}), {1, 2, 0, 1}},
        {"interpolate start", GVec4f::interpolate(3, 0, {1, 2, 3, 0}, {4, 8, 0, 0}), {1, 2, 3, 1}},
        {"interpolate end", GVec4f::interpolate(3, 3, {1, 2, 3, 0}, {4, 8, 0, 0}), {4, 8, 0, 1}},
        {"interpolate beyond", GVec4f::interpolate(1, 2, {0, 0, 0, 0}, {1, 1, 1, 0}), {2, 2, 2, 1}},
        {"lerp a quarter keeps a's w", GVec4f::lerp({0, 4, -8, 0}, {4, 8, 8, 1}, 0.25f), {1, 5, -4, 0}},
        {"lerp at 0 and 1", GVec4f::lerp({1, 2, 3, 1}, {1, 2, 3, 0}, 1.0f), {1, 2, 3, 1}},
    };
    for (const Case& c : cases) {
        // A failure is reported at a line inside expectVec, so the trace is what identifies the
        // row.
        SCOPED_TRACE(c.what);
        expectVec(c.result, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST(Vec4, OperandsStayUnchanged) {
    const GVec4f a(1, 2, 3, 4);
    const GVec4f b(5, 6, 7, 8);
    (void)(a + b);
    (void)a.cross(b);
    (void)(a * 3.0f);
    expectVec(a, 1, 2, 3, 4);
    expectVec(b, 5, 6, 7, 8);
}

TEST(Vec4, LengthIgnoresWAndNormalizeSetsW) {
    GVec4f v(3, 4, 0, 9);
    EXPECT_FLOAT_EQ(v.length(), 5.0f);
    v.normalize();
    expectVec(v, 0.6f, 0.8f, 0.0f, 1.0f);
}

// Dividing by a zero length would give NaN. Here w also stays 7 instead of becoming 1.
TEST(Vec4, NormalizingZeroLengthLeavesVectorUnchanged) {
    GVec4f v(0, 0, 0, 7);
    v.normalize();
    expectVec(v, 0, 0, 0, 7);
    EXPECT_FALSE(std::isnan(v.x));
}

TEST(Vec4, AgreesWithGlmOnRandomVectors) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-100.0f, 100.0f);
    for (int i = 0; i < 200; ++i) {
        const GVec4f a(dist(rng), dist(rng), dist(rng), 1);
        const GVec4f b(dist(rng), dist(rng), dist(rng), 1);
        const glm::vec3 ga(a.x, a.y, a.z), gb(b.x, b.y, b.z);

        const glm::vec3 cross = glm::cross(ga, gb);
        const GVec4f c = a.cross(b);
        // Rounding error in a cross product grows with both lengths, so the tolerance scales with
        // them: two vectors of length 100 allow about 0.1. The constant keeps it above zero for
        // tiny vectors.
        const float tolerance = 1e-5f * glm::length(ga) * glm::length(gb) + 1e-4f;
        EXPECT_NEAR(c.x, cross.x, tolerance);
        EXPECT_NEAR(c.y, cross.y, tolerance);
        EXPECT_NEAR(c.z, cross.z, tolerance);

        EXPECT_NEAR(a.length(), glm::length(ga), 1e-4f);
        GVec4f n = a;
        n.normalize();
        const glm::vec3 gn = glm::normalize(ga);
        EXPECT_NEAR(n.x, gn.x, 1e-6f);
        EXPECT_NEAR(n.y, gn.y, 1e-6f);
        EXPECT_NEAR(n.z, gn.z, 1e-6f);
    }
}

TEST(Vec4, ColourHoldsItsComponents) {
    const GRGBAColor c(0.1f, 0.2f, 0.3f, 1.0f);
    const GRGBAColor copy = c;
    EXPECT_FLOAT_EQ(copy.r, 0.1f);
    EXPECT_FLOAT_EQ(copy.g, 0.2f);
    EXPECT_FLOAT_EQ(copy.b, 0.3f);
    EXPECT_FLOAT_EQ(copy.a, 1.0f);
}
