/*
 * Derives the view matrix, its inverse and six world-space frustum planes from the camera's
 * position and orientation. setPosition, setRotation and move go through rebuildMatrices, which
 * works from the rotation angles, while lookAt builds the orientation directly from a target. Both
 * paths end in updateFrustum, which also reads projection. After setPerspective, updateFrustum
 * therefore has to run before isSphereVisible or render reflects the new projection.
 */
#include "objects/GCamera.h"

#include <GL/glew.h>

#include <cmath>

#include "render/DebugLines.h"
#include "render/GScene.h"

GCamera::GCamera()
    : projection(GMatrix16::identity()),
      view(GMatrix16::identity()),
      inverseView(GMatrix16::identity()),
      negTranslationMatrix(GMatrix16::identity()),
      translationMatrix(GMatrix16::identity()),
      rotationMatrix(GMatrix16::identity()),
      inverseRotation(GMatrix16::identity()) {
    rotation = GVec4f(0, 0, 0, 1);
    position = GVec4f(0, 0, 0, 1);
    auxiliary = GVec4f(0, 0, 0, 1);
}

// Stores the position that getMovement measures from, so movement counts from the latest update.
int GCamera::update(double, double) {
    previousPosition = position;
    return 0;
}

int GCamera::setPosition(GVec4f p) {
    position = p;
    return rebuildMatrices();
}

int GCamera::setRotation(GVec4f r) {
    rotation = r;
    rebuildMatrices();
    return 0;
}

GVec4f GCamera::getMovement() { return position - previousPosition; }

int GCamera::setPerspective(float fovy, float aspect, float n, float f) {
    // Half the field of view in radians: 90 degrees gives about 0.785, whose tangent is 1, so k is
    // 1.
    const float t = std::tan(fovy * 0.008726646f);
    const float k = 1.0f / t;
    projection = GMatrix16();
    projection.m[0] = k / aspect;
    projection.m[5] = k;
    // Maps z = -n to -1 and z = -f to 1 after the division by w = -z. For n = 1 and f = 3 the two
    // entries are -2 and -3: z = -3 gives 6 - 3 = 3, divided by 3. n and f must differ.
    projection.m[10] = (f + n) / (n - f);
    projection.m[11] = 2.0f * f * n / (n - f);
    projection.m[14] = -1.0f;
    return 0;
}

// Maps x from 0..width and y from 0..height to -1..1: with width 800, x = 400 lands on 0. Only
// orthoProjection changes; the frustum keeps following projection.
int GCamera::setOrtho(float width, float height) {
    orthoProjection = GMatrix16();
    orthoProjection.m[0] = 2.0f / width;
    orthoProjection.m[3] = -width / width;
    orthoProjection.m[5] = 2.0f / height;
    orthoProjection.m[7] = -height / height;
    orthoProjection.m[10] = -1.0f;
    orthoProjection.m[11] = 0.0f;
    orthoProjection.m[15] = 1.0f;
    return 0;
}

int GCamera::rebuildMatrices() {
    negTranslationMatrix = GMatrix16::identity() * GMatrix16::translation(-position.x, -position.y, -position.z);
    translationMatrix = GMatrix16::identity() * GMatrix16::translation(position.x, position.y, position.z);
    // With column vectors the rightmost factor acts first: Z, then Y, then X. A rotation's
    // transpose is its inverse, which gives inverseView without a general matrix inversion.
    rotationMatrix = GMatrix16::identity() * GMatrix16::rotationX(rotation.x) * GMatrix16::rotationY(rotation.y) *
                     GMatrix16::rotationZ(rotation.z);
    inverseRotation = rotationMatrix.transposed();
    view = rotationMatrix * negTranslationMatrix;
    inverseView = translationMatrix * inverseRotation;
    return updateFrustum();
}

// inverseRotation turns the camera's axes into world directions. x and z are not normalized, so
// (1, -1) covers more than distance.
int GCamera::move(float x, float z, float distance) {
    const GVec4f v(x, 0, z, 1);
    const GVec4f moved = (inverseRotation * v) * distance;
    position.x += moved.x;
    position.y += moved.y;
    position.z += moved.z;
    return rebuildMatrices();
}

// The angles in rotation stay as they were, so a later setPosition, setRotation or move replaces
// this orientation with the one they describe. The target must differ from the position, and up
// must not be parallel to the line of sight.
int GCamera::lookAt(GVec4f target, GVec4f up) {
    negTranslationMatrix = GMatrix16::translation(-position.x, -position.y, -position.z);
    translationMatrix = GMatrix16::translation(position.x, position.y, position.z);
    GVec4f f = target - position;
    f.normalize();
    up.normalize();
    GVec4f s = f.cross(up);
    s.normalize();
    const GVec4f u = s.cross(f);
    // The columns are right, up and backward. Looking from the origin to (0, 0, -1) with up (0, 1,
    // 0) gives the identity.
    inverseRotation = GMatrix16(s.x, u.x, -f.x, 0, s.y, u.y, -f.y, 0, s.z, u.z, -f.z, 0, 0, 0, 0, 1);
    rotationMatrix = inverseRotation.transposed();
    view = rotationMatrix * negTranslationMatrix;
    inverseView = translationMatrix * inverseRotation;
    return updateFrustum();
}

int GCamera::updateFrustum() {
    const GMatrix16 clip = projection * view;
    const float* c = clip.m;
    auto row = [&](int i, float sign, int plane) {
        for (int k = 0; k < 4; ++k) frustumPlanes[plane][k] = c[12 + k] + sign * c[4 * i + k];
    };
    row(2, 1, 0);   // near = R3 + R2
    row(2, -1, 1);  // far = R3 - R2
    row(0, 1, 2);   // left = R3 + R0
    row(0, -1, 3);  // right = R3 - R0
    row(1, -1, 4);  // top = R3 - R1
    row(1, 1, 5);   // bottom = R3 + R1
    for (auto& plane : frustumPlanes) {
        // Unit normals make the plane equation yield a true distance, which isSphereVisible
        // compares with the radius.
        const float k = 1.0f / std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (float& v : plane) v *= k;
    }
    return 0;
}

// center.w must be 1 for the plane offset to count. With radius 2, a distance of -1.5 still passes
// and -2.5 fails. A sphere near a frustum corner can pass while lying outside.
bool GCamera::isSphereVisible(GVec4f center, float radius) const {
    for (const auto& plane : frustumPlanes) {
        const float d = plane[0] * center.x + plane[1] * center.y + plane[2] * center.z + plane[3] * center.w;
        if (d < -radius) return false;
    }
    return true;
}

// Draws this camera's planes as seen through the scene's current camera, with a line along the
// inward normal at each corner.
int GCamera::render(double, double, const GMatrix16* viewArgument, const GMatrix16*, int) {
    GCamera* current = GScene::instance().getCurrentCamera();
    if (current == nullptr) return 0;
    const GMatrix16 viewMatrix = viewArgument != nullptr ? *viewArgument : GMatrix16::identity();
    const GMatrix16 mvp = current->projection * viewMatrix;
    const float red[3] = {1, 0, 0};
    for (const auto& plane : frustumPlanes) {
        const GVec4f n(plane[0], plane[1], plane[2], 1);
        GVec4f t1(1, 0, 0, 1), t2(0, 1, 0, 1);
        if ((n + GVec4f(1, 0, 0, 1)).length() < 2.0f) {
            t1 = n.cross(GVec4f(1, 0, 0, 1));
            t2 = n.cross(t1);
        }
        // The plane's point nearest the origin: for (0, 1, 0, -3) it is (0, 3, 0).
        const GVec4f p = n * -plane[3];
        t1 = t1 * 50.0f;
        t2 = t2 * 50.0f;
        const GVec4f corners[4] = {p - t1 - t2, p + t1 - t2, p + t1 + t2, p - t1 + t2};
        drawDebugLines(mvp, red, [&] {
            glBegin(GL_QUADS);
            for (const GVec4f& c : corners) glVertex3f(c.x, c.y, c.z);
            glEnd();
            glBegin(GL_LINES);
            for (const GVec4f& c : corners) {
                glVertex4f(c.x, c.y, c.z, c.w);
                glVertex4f(c.x + 10 * n.x, c.y + 10 * n.y, c.z + 10 * n.z, c.w);
            }
            glEnd();
        });
    }
    return 0;
}
