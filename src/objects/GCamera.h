#pragma once

#include "objects/GGraphicsObject.h"

// Turns a position and rotation angles (or a look-at target) into the view and
// projection matrices of a pass, and keeps the view frustum's planes.
class GCamera : public GGraphicsObject {
public:
    GCamera();

    int update(double time, double dt) override;
    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int setPosition(GVec4f p) override;
    int setRotation(GVec4f r) override;
    virtual GVec4f getMovement();

    int setPerspective(float fovyDegrees, float aspect, float zNear, float zFar);
    int setOrtho(float width, float height);
    int rebuildMatrices();
    // Moves along the camera's own axes: x to the right, z backwards (-z is forward).
    int move(float x, float z, float distance);
    int lookAt(GVec4f target, GVec4f up);
    int updateFrustum();
    bool isSphereVisible(GVec4f center, float radius) const;

    GMatrix16 projection;
    GMatrix16 orthoProjection;
    GMatrix16 view;
    GMatrix16 inverseView;
    GMatrix16 negTranslationMatrix;
    GMatrix16 translationMatrix;
    GMatrix16 rotationMatrix;
    GMatrix16 inverseRotation;
    float frustumPlanes[6][4] = {};  // near, far, left, right, top, bottom; normals inwards
    GVec4f previousPosition;
};
