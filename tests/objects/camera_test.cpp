// Camera matrices, frustum and movement; the graphics object base; the light.
#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

#include "math/GBoundingBox.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"

namespace {

constexpr float halfPi = std::numbers::pi_v<float> / 2;

// The tolerance is absolute and applies to each component, w included. Callers widen it to 1e-4
// where the product involves larger coordinates, whose float rounding is coarser.
void expectVec(const GVec4f& v, float x, float y, float z, float w, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// rebuildMatrices comes last, once both projections are set, so the tests can read the view and
// frustum planes at once. The camera stands at the origin with no rotation, near plane at 1 and
// far plane at 5000.
GCamera mainCamera() {
    GCamera camera;
    camera.setOrtho(1280, 1024);
    camera.setPerspective(60, 1.25f, 1, 5000);
    camera.rebuildMatrices();
    return camera;
}

}  // namespace

TEST(Camera, FreshCameraAndMovement) {
    GCamera camera;
    expectVec(camera.getPosition(), 0, 0, 0, 1);
    expectVec(camera.getRotation(), 0, 0, 0, 1);
    // The orthographic matrix stays all zero until setOrtho is called; a fresh camera has no
    // usable default.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera.orthoProjection.m[i], 0.0f);
    // The camera starts at the origin, so the recorded movement equals the new position. update
    // then clears x, y and z but leaves w at 1.
    camera.setPosition({1, 2, 3, 1});
    expectVec(camera.getMovement(), 1, 2, 3, 1);
    camera.update(0, 0);
    expectVec(camera.getMovement(), 0, 0, 0, 1);
}

TEST(Camera, LooksDownMinusZAndCullsBehind) {
    GCamera camera = mainCamera();
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so this checks for an exact
    // identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera.view.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    // Radius 0 reduces the sphere to a point. The third point is in front of the camera but past
    // the far plane at 5000.
    EXPECT_TRUE(camera.isSphereVisible({0, 0, -10, 1}, 0));
    EXPECT_FALSE(camera.isSphereVisible({0, 0, 10, 1}, 0));
    EXPECT_FALSE(camera.isSphereVisible({0, 0, -6000, 1}, 0));
}

// Each of the six planes on its own: a point just inside every plane is seen,
// a point just beyond one plane is rejected by that plane and by no other. The
// frustum of the 60-degree projection, 1.25 times as wide as high, at 100 units away is
// 100 tan 30 = 57.74 high and 72.17 wide on each side of the axis.
TEST(Camera, EachFrustumPlaneRejectsWhatLiesBeyondIt) {
    struct Case {
        const char* plane;
        // Position of the plane in camera.frustumPlanes; the loop below ties the order near, far,
        // left, right, top, bottom to that array.
        int index;
        GVec4f inside, outside;
    };
    const Case cases[] = {
        {"near", 0, {0, 0, -1.1f, 1}, {0, 0, -0.9f, 1}},
        {"far", 1, {0, 0, -4990, 1}, {0, 0, -5010, 1}},
        {"left", 2, {-71.5f, 0, -100, 1}, {-73, 0, -100, 1}},
        {"right", 3, {71.5f, 0, -100, 1}, {73, 0, -100, 1}},
        {"top", 4, {0, 57, -100, 1}, {0, 58.5f, -100, 1}},
        {"bottom", 5, {0, -57, -100, 1}, {0, -58.5f, -100, 1}},
    };
    for (const bool turned : {false, true}) {
        GCamera camera = mainCamera();
        // Turned a quarter to look down -x: the same points, turned with it.
        if (turned) camera.setRotation({0, halfPi, 0, 1});
        // A quarter turn about y takes (x, y, z) to (z, y, -x): the point straight ahead at (0, 0,
        // -100) lands on (-100, 0, 0), and the right-hand point (73, 0, -100) on (-100, 0, -73).
        auto place = [&](const GVec4f& p) { return turned ? GVec4f(p.z, p.y, -p.x, 1) : p; };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.plane) + (turned ? " (turned)" : ""));
            EXPECT_TRUE(camera.isSphereVisible(place(c.inside), 0));
            EXPECT_FALSE(camera.isSphereVisible(place(c.outside), 0));
            for (int k = 0; k < 6; ++k) {
                const float* plane = camera.frustumPlanes[k];
                const GVec4f p = place(c.outside);
                // Plane equation with the normal in the first three floats and the offset in the
                // fourth. Normals point into the frustum, so a negative value means outside, and
                // it must occur for the plane under test alone.
                const float d = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
                EXPECT_EQ(d < 0, k == c.index) << "plane " << k;
            }
        }
    }
}

TEST(Camera, SphereTouchingAPlaneCountsAsVisible) {
    GCamera camera = mainCamera();
    // The near plane is z = -1: a sphere centred at z = +1 with radius 2 touches it from outside.
    const float* near = camera.frustumPlanes[0];
    const GVec4f center(0, 0, 1, 1);
    // About -2 here. Taking the radius from the computed value rather than writing 2 makes the
    // sphere touch exactly, so rounding cannot decide the result. Contact counts as visible, while
    // a radius 0.01 shorter is culled.
    const float distance = near[0] * center.x + near[1] * center.y + near[2] * center.z + near[3];
    EXPECT_TRUE(camera.isSphereVisible(center, -distance));
    EXPECT_FALSE(camera.isSphereVisible(center, -distance - 0.01f));
}

TEST(Camera, QuarterTurnLooksDownMinusX) {
    GCamera camera = mainCamera();
    camera.setRotation({0, halfPi, 0, 1});
    expectVec(camera.view * GVec4f(-1, 0, 0, 1), 0, 0, -1, 1);
    EXPECT_TRUE(camera.isSphereVisible({-10, 0, 0, 1}, 0));
}

TEST(Camera, MoveAlongOwnAxes) {
    struct Case {
        GVec4f rotation;
        // x and z give a direction in the camera's own axes, with z = -1 meaning forward; distance
        // scales it. In the last case -1 times -4 gives +4 along z, which is backwards.
        float x, z, distance;
        GVec4f expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, 0, -1, 5, {0, 0, -5, 1}},
        {{0, 0, 0, 1}, 1, 0, 2, {2, 0, 0, 1}},
        {{0, halfPi, 0, 1}, 0, -1, 3, {-3, 0, 0, 1}},  // facing -x
        {{0, 0, 0, 1}, 0, -1, -4, {0, 0, 4, 1}},       // a negative speed reverses
    };
    for (const Case& c : cases) {
        GCamera camera = mainCamera();
        camera.setRotation(c.rotation);
        camera.move(c.x, c.z, c.distance);
        expectVec(camera.getPosition(), c.expected.x, c.expected.y, c.expected.z, c.expected.w);
        // The matrices follow the move.
        expectVec(camera.view * camera.getPosition(), 0, 0, 0, 1, 1e-4f);
    }
}

TEST(Camera, LookAtStraightAheadIsTheIdentity) {
    GCamera camera = mainCamera();
    camera.lookAt({0, 0, -1, 1}, {0, 1, 0, 1});
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(camera.rotationMatrix.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6f);
    camera.setPosition({0, 0, 10, 1});
    // The target is a point, not a direction: from (0, 0, 10) the camera faces +x, so (20, 0, 10)
    // lies 20 units ahead.
    camera.lookAt({10, 0, 10, 1}, {0, 1, 0, 1});
    expectVec(camera.view * GVec4f(20, 0, 10, 1), 0, 0, -20, 1, 1e-4f);
}

TEST(Camera, ProjectionsAgreeWithGlm) {
    GCamera camera = mainCamera();
    const glm::mat4 p = glm::perspective(glm::radians(60.0f), 1.25f, 1.0f, 5000.0f);
    // GCamera stores its matrices row by row, while glm indexes the column first, hence p[c][r].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(camera.projection.m[4 * r + c], p[c][r], 1e-5f);
    // Pixel (0, 0) maps to the corner (-1, -1) of clip space and (1280, 1024) to (1, 1).
    expectVec(camera.orthoProjection * GVec4f(0, 0, 0, 1), -1, -1, 0, 1);
    expectVec(camera.orthoProjection * GVec4f(1280, 1024, 0, 1), 1, 1, 0, 1);
}

TEST(GraphicsObject, AccessorsOfTheBase) {
    GLightSource object;
    // Unlike the camera, whose w starts at 1, a light starts with w = 0 in both vectors.
    expectVec(object.getPosition(), 0, 0, 0, 0);
    expectVec(object.getRotation(), 0, 0, 0, 0);
    // A null destination is reported with 2; a successful copy returns 0.
    EXPECT_EQ(object.copyPositionTo(nullptr), 2);
    EXPECT_EQ(object.copyRotationTo(nullptr), 2);
    object.setPosition({1, 2, 3, 7});
    object.translate({1, 1, 1, 0});
    expectVec(object.getPosition(), 2, 3, 4, 7);  // translate keeps w
    object.moveTo({5, 6, 7, 1});
    GVec4f out;
    EXPECT_EQ(object.copyPositionTo(&out), 0);
    expectVec(out, 5, 6, 7, 1);
    object.setAuxiliary({9, 9, 9, 9});
    expectVec(object.getAuxiliary(), 9, 9, 9, 9);
    EXPECT_EQ(object.renderSprites(0, 0, nullptr, nullptr, 0), 0);  // a light overrides it
}

TEST(Light, ShadowCameraProjectionAndPlacement) {
    GLightSource light;
    light.setPosition({100, 2000, -1600, 1});
    ASSERT_EQ(light.createCamera(), 0);
    ASSERT_NE(light.camera, nullptr);
    expectVec(light.camera->getPosition(), 100, 2000, -1600, 1);
    // Cotangent of half a 15-degree field of view, about 7.6. The same value on both axes means a
    // square shadow view.
    const float k = 1.0f / std::tan(7.5f * std::numbers::pi_v<float> / 180.0f);
    EXPECT_NEAR(light.camera->projection.m[0], k, 1e-4f);
    EXPECT_NEAR(light.camera->projection.m[5], k, 1e-4f);
    // With near 2000 and far 2800 this is (2800 + 2000) / (2000 - 2800) = -6, and the next entry
    // comes to -14000, whose size calls for the wider tolerance.
    EXPECT_NEAR(light.camera->projection.m[10], -6.0f, 1e-5f);
    EXPECT_NEAR(light.camera->projection.m[11], 2.0f * 2800 * 2000 / (2000 - 2800), 1e-2f);
    light.setPosition({0, 0, 0, 1});
    expectVec(light.camera->getPosition(), 100, 2000, -1600, 1);  // the camera stays
    EXPECT_EQ(light.render(0, 0, nullptr, nullptr, 0), 0);
}

// Corners are built from the transformed extents, which must be set first. The sizes 1, 2 and 3
// differ so that swapped axes would show: corner 0 takes the minimum x and z but the maximum y,
// and corner 7 the reverse.
TEST(BoundingVolumes, BoxCorners) {
    GBoundingBox box;
    box.transformedMin = {0, 0, 0, 1};
    box.transformedMax = {1, 2, 3, 1};
    box.computeCorners();
    expectVec(box.corners[0], 0, 2, 0, 1);
    expectVec(box.corners[2], 0, 0, 0, 1);
    expectVec(box.corners[5], 1, 2, 3, 1);
    expectVec(box.corners[7], 1, 0, 3, 1);
    GBoundingSphere sphere;
    expectVec(sphere.center, 0, 0, 0, 1);
    EXPECT_EQ(sphere.radius, 0.0f);
}
