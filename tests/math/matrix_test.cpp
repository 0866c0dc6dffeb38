/*
 * Checks the 4x4 matrix class against hand-worked values and against GLM as an independent
 * reference. Two helpers bridge the differing storage orders, so element (r, c) means the same on
 * both sides and products are compared without swapping factors. Inputs come from small tables or
 * fixed-seed generators, which lets a failing case be repeated. Tolerances are absolute and set
 * per check: zero where values are only moved, wider where rounding builds up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <numbers>
#include <random>

#include "math/GMatrix16.h"

namespace {

// As a float this is not exactly a quarter turn: its cosine is about -4e-8, so the zeros expected
// after such turns need a tolerance.
constexpr float halfPi = std::numbers::pi_v<float> / 2.0f;

// The default tolerance suits components near 1; callers with larger values, such as degrees, pass
// a wider one.
void expectVec(const GVec4f& v, float x, float y, float z, float w, float tolerance = 1e-6f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// The comparison is exact: negative zero passes, while a NaN entry counts as not zero.
bool isZero(const GMatrix16& m) {
    for (float e : m.m) {
        if (e != 0.0f) return false;
    }
    return true;
}

// GLM stores columns; our matrices store rows. Element (r, c) is g[c][r].
void expectSameAsGlm(const GMatrix16& ours, const glm::mat4& g, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(ours.m[4 * r + c], g[c][r], tolerance) << "element (" << r << ", " << c << ")";
        }
    }
}

// Keeps each element's row and column, not its memory position: a translation's x, at m[3] (row 0,
// column 3), goes to g[3][0].
glm::mat4 toGlm(const GMatrix16& m) {
    glm::mat4 g;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            g[c][r] = m.m[4 * r + c];
        }
    }
    return g;
}

// The bottom row is random too, so results are tested for general matrices and not just rotations
// with translations. Each call draws 16 numbers, so an extra draw would change every later matrix.
GMatrix16 randomMatrix(std::mt19937& rng) {
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    GMatrix16 m;
    for (float& e : m.m) e = dist(rng);
    return m;
}

}  // namespace

TEST(Matrix, DefaultIsZeroAndDataIsRowMajor) {
    EXPECT_TRUE(isZero(GMatrix16()));
    const GMatrix16 t = GMatrix16::translation(1, 2, 3);
    EXPECT_EQ(t.data(), &t.m[0]);
    EXPECT_EQ(t.data()[3], 1.0f);
    EXPECT_EQ(t.data()[7], 2.0f);
    EXPECT_EQ(t.data()[11], 3.0f);
    EXPECT_EQ(t.data()[15], 1.0f);
}

TEST(Matrix, TransformsOfKnownVectors) {
    struct Case {
        const char* what;
        GMatrix16 matrix;
        GVec4f in;
        GVec4f expected;
    };
    // Vectors are columns on the right, so the rightmost factor acts first. In the last case (1,
    // 0, 0, 1) turns to (0, -1, 0, 1) and then moves to (1, -1, 0, 1); the other order would give
    // (0, -2, 0, 1).
    const Case cases[] = {
        {"identity", GMatrix16::identity(), {3, -4, 5, 0.5f}, {3, -4, 5, 0.5f}},
        {"translate a point", GMatrix16::translation(1, 2, 3), {0, 0, 0, 1}, {1, 2, 3, 1}},
        {"direction is not translated", GMatrix16::translation(1, 2, 3), {5, 5, 5, 0}, {5, 5, 5, 0}},
        {"rotationY", GMatrix16::rotationY(halfPi), {1, 0, 0, 0}, {0, 0, 1, 0}},
        {"rotationX", GMatrix16::rotationX(halfPi), {0, 1, 0, 0}, {0, 0, -1, 0}},
        {"rotationZ", GMatrix16::rotationZ(halfPi), {1, 0, 0, 0}, {0, -1, 0, 0}},
        {"rotation acts before translation",
         GMatrix16::translation(1, 0, 0) * GMatrix16::rotationZ(halfPi), {1, 0, 0, 1}, {1, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GVec4f v = c.matrix * c.in;
        expectVec(v, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }
}

TEST(Matrix, RotationsTurnByMinusAngleLikeGlm) {
    const float angles[] = {0.0f, 0.3f, -1.2f, 2.5f, 6.0f};
    for (float a : angles) {
        SCOPED_TRACE(a);
        const glm::mat4 id(1.0f);
        expectSameAsGlm(GMatrix16::rotationX(a), glm::rotate(id, -a, glm::vec3(1, 0, 0)), 1e-6f);
        expectSameAsGlm(GMatrix16::rotationY(a), glm::rotate(id, -a, glm::vec3(0, 1, 0)), 1e-6f);
        expectSameAsGlm(GMatrix16::rotationZ(a), glm::rotate(id, -a, glm::vec3(0, 0, 1)), 1e-6f);
    }
    expectSameAsGlm(GMatrix16::translation(4, -5, 6),
                    glm::translate(glm::mat4(1.0f), glm::vec3(4, -5, 6)), 0.0f);
}

TEST(Matrix, ProductsTransformsAndDeterminantsAgreeWithGlm) {
    std::mt19937 rng(11);
    for (int i = 0; i < 100; ++i) {
        const GMatrix16 a = randomMatrix(rng);
        const GMatrix16 b = randomMatrix(rng);
        expectSameAsGlm(a * b, toGlm(a) * toGlm(b), 1e-5f);
        expectSameAsGlm(a.transposed(), glm::transpose(toGlm(a)), 0.0f);
        // Each determinant term multiplies four entries of size up to 2, so terms reach 16 and
        // rounding needs more room than in the products.
        EXPECT_NEAR(a.determinant(), glm::determinant(toGlm(a)), 1e-3f);

        const GVec4f v(0.5f, -1.5f, 2.0f, 1.0f);
        const glm::vec4 gv = toGlm(a) * glm::vec4(v.x, v.y, v.z, v.w);
        expectVec(a * v, gv.x, gv.y, gv.z, gv.w, 1e-5f);
    }
}

TEST(Matrix, InverseOfRandomInvertibleMatrices) {
    std::mt19937 rng(5);
    int checked = 0;
    // Only accepted matrices are counted, so rejected draws do not reduce the 100 checks.
    while (checked < 100) {
        const GMatrix16 m = randomMatrix(rng);
        const float det = m.determinant();
        if (std::fabs(det) < 0.1f) continue;  // keep the conditioning sane for float checks
        const GMatrix16 inv = GMatrix16::inverse(&m, det);
        expectSameAsGlm(inv, glm::inverse(toGlm(m)), 2e-3f);
        expectSameAsGlm(inv * m, glm::mat4(1.0f), 1e-3f);
        ++checked;
    }
}

TEST(Matrix, DeterminantEdgeCases) {
    EXPECT_FLOAT_EQ(GMatrix16::identity().determinant(), 1.0f);
    EXPECT_FLOAT_EQ(GMatrix16::translation(7, -8, 9).determinant(), 1.0f);
    GMatrix16 twoEqualRows = GMatrix16::rotationY(0.7f);
    // Copies row 0 over row 2, which makes the rows dependent; the result must then be exactly 0.
    for (int c = 0; c < 4; ++c) twoEqualRows.m[8 + c] = twoEqualRows.m[c];
    EXPECT_EQ(twoEqualRows.determinant(), 0.0f);
}

TEST(Matrix, InverseAndTransposeGuards) {
    GMatrix16 singular = GMatrix16::identity();
    // Index 10 is the z diagonal entry; clearing it flattens z and makes the determinant 0, for
    // which the inverse is the zero matrix.
    singular.m[10] = 0.0f;
    EXPECT_TRUE(isZero(GMatrix16::inverse(&singular, singular.determinant())));
    EXPECT_TRUE(isZero(GMatrix16::inverse(nullptr, 1.0f)));
    EXPECT_TRUE(isZero(GMatrix16::transpose(nullptr)));
    // A NaN determinant is not 0: the inverse goes on and yields NaNs.
    const GMatrix16 id = GMatrix16::identity();
    EXPECT_TRUE(std::isnan(GMatrix16::inverse(&id, std::numeric_limits<float>::quiet_NaN()).m[0]));
    // The normal matrix pattern used by the drawers.
    const GMatrix16 world = GMatrix16::translation(1, 2, 3) * GMatrix16::rotationY(0.4f);
    const GMatrix16 inverseWorld = GMatrix16::inverse(&world, world.determinant());
    const GMatrix16 normalMatrix = GMatrix16::transpose(&inverseWorld);
    expectSameAsGlm(normalMatrix, glm::transpose(glm::inverse(toGlm(world))), 1e-5f);
}

TEST(Matrix, EulerDegrees) {
    struct Case {
        const char* what;
        GMatrix16 matrix;
        GVec4f expected;
    };
    // 180 divided by pi. The y angle has the opposite sign to rotationY's argument: 0.5 reads back
    // as about -28.65 degrees.
    constexpr float degrees = 57.29578f;
    const Case cases[] = {
        {"identity", GMatrix16::identity(), {0, 0, 0, 1}},
        {"rotationY", GMatrix16::rotationY(0.5f), {0, -0.5f * degrees, 0, 1}},
        {"rotationX", GMatrix16::rotationX(0.25f), {0.25f * degrees, 0, 0, 1}},
        {"rotationZ", GMatrix16::rotationZ(0.25f), {0, 0, 0.25f * degrees, 1}},
        // Beyond 90 degrees, where asin alone folds the angle back.
        {"rotationX 2.5", GMatrix16::rotationX(2.5f), {2.5f * degrees, 0, 0, 1}},
        {"rotationZ -2", GMatrix16::rotationZ(-2.0f), {0, 0, -2.0f * degrees, 1}},
        // Gimbal poles: y is exactly +-90 degrees and all the turn goes to x.
        {"pole +90", GMatrix16::rotationX(0.3f) * GMatrix16::rotationY(-1.5707964f), {0.3f * degrees, 90, 0, 1}},
        {"pole -90", GMatrix16::rotationY(1.5707964f) * GMatrix16::rotationZ(0.2f), {-0.2f * degrees, -90, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GVec4f e = c.matrix.toEulerDegrees();
        expectVec(e, c.expected.x, c.expected.y, c.expected.z, c.expected.w, 2e-3f);
    }
}

// The angles rebuild the rotation they were read from: rotationX(x) *
// rotationY(-y) * rotationZ(z), for every rotation, near the gimbal poles too,
// and never NaN.
TEST(Matrix, EulerDegreesRebuildEveryRotation) {
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> anyAngle(-3.14159265f, 3.14159265f);
    // Within a tenth of a degree of a pole, in radians.
    std::uniform_real_distribution<float> nearPole(-0.1f / 57.29578f, 0.1f / 57.29578f);
    auto rebuild = [](const GVec4f& e) {
        constexpr float radians = 1.0f / 57.29578f;
        return GMatrix16::rotationX(e.x * radians) * GMatrix16::rotationY(-e.y * radians) *
               GMatrix16::rotationZ(e.z * radians);
    };
    for (int i = 0; i < 20000; ++i) {
        // Of every four rotations, one lies near each pole and two keep an unrestricted tilt.
        float tilt = anyAngle(random);
        if (i % 4 == 1) tilt = 1.5707964f + nearPole(random);
        if (i % 4 == 2) tilt = -1.5707964f + nearPole(random);
        const GMatrix16 r = GMatrix16::rotationX(anyAngle(random)) * GMatrix16::rotationY(tilt) *
                            GMatrix16::rotationZ(anyAngle(random));
        const GVec4f e = r.toEulerDegrees();
        ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z)) << i;
        // Matrices are compared, not angles, because near a pole different x and z pairs give
        // almost the same rotation.
        const GMatrix16 back = rebuild(e);
        // These indices are the upper 3x3 block; the rest does not depend on the angles.
        for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
            ASSERT_NEAR(back.m[k], r.m[k], 1e-4f) << "rotation " << i << ", entry " << k;
        }
    }
}
