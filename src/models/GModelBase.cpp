/*
 * Keeps a model's placement and what is derived from it in step: every change of position or
 * rotation ends by rebuilding the world matrix. moveTo and translate also shift the bounding
 * sphere and pass the change on to the attachments. The destructor deletes the skeleton, bounds
 * and animation state, so these must belong to this object alone.
 */
#include "models/GModelBase.h"

GModelBase::~GModelBase() {
    delete skeleton;
    delete boundingSphere;
    delete boundingBox;
    delete animationState;
}

int GModelBase::rebuildWorldMatrix() {
    worldMatrix = GMatrix16::identity() * GMatrix16::translation(modelPosition.x, modelPosition.y, modelPosition.z) *
                  GMatrix16::rotationX(modelRotation.x) * GMatrix16::rotationY(modelRotation.y) *
                  GMatrix16::rotationZ(modelRotation.z);
    return 0;
}

int GModelBase::setPosition(GVec4f p) {
    modelPosition = p;
    // The sphere is worked out from modelPosition, so the new position has to be stored first.
    if (boundingSphere != nullptr) updateBoundingSphere(0);
    return rebuildWorldMatrix();
}

int GModelBase::setRotation(GVec4f r) {
    modelRotation = r;
    return rebuildWorldMatrix();
}

int GModelBase::moveTo(GVec4f p) {
    modelPosition = p;
    if (boundingSphere != nullptr) boundingSphere->center = p;
    for (GGraphicsObject* attached : attachments) attached->moveTo(p);
    return rebuildWorldMatrix();
}

int GModelBase::translate(GVec4f d) {
    modelPosition.x += d.x;
    modelPosition.y += d.y;
    modelPosition.z += d.z;
    for (GGraphicsObject* attached : attachments) attached->translate(d);
    if (boundingSphere != nullptr) {
        boundingSphere->center.x += d.x;
        boundingSphere->center.y += d.y;
        boundingSphere->center.z += d.z;
    }
    return rebuildWorldMatrix();
}

int GModelBase::translateBy(float x, float y, float z) { return translate(GVec4f(x, y, z, 1)); }

int GModelBase::updateBoundingSphere(int) {
    // The call is virtual, so a class that builds its box on demand builds it here.
    GBoundingBox* box = getBoundingBox();
    if (box == nullptr || boundingSphere == nullptr || skeleton == nullptr || skeleton->rootBone == nullptr) return 0;
    const GVec4f& m = box->localMin;
    const GVec4f& M = box->localMax;
    const GVec4f half = (M - m) / 2.0f;
    const GVec4f& offset = skeleton->rootBone->rootOffset;
    // With a box from (-1, 0, -1) to (1, 4, 1), no root offset and the model at (10, 0, 0), half
    // is (1, 2, 1) and the center becomes (10, 2, 0).
    boundingSphere->center = GVec4f(modelPosition.x + offset.x + m.x + half.x, modelPosition.y + offset.y + m.y + half.y,
                                    modelPosition.z + offset.z + m.z + half.z, modelPosition.w);
    boundingSphere->radius = (M - m).length() * 0.5f;
    return 0;
}

GBoundingBox* GModelBase::getBoundingBox() { return boundingBox; }

GBoundingSphere* GModelBase::getBoundingSphere() { return boundingSphere; }
