/*
 * Supplies the default accessors for an object's position, rotation and auxiliary vector, which
 * subclasses override when a change must update more.
 */
#include "objects/GGraphicsObject.h"

int GGraphicsObject::renderSprites(double, double, const GMatrix16*, const GMatrix16*, int) { return 1; }

// Writes position directly, without setPosition, so matrices derived from it, as in GCamera, need
// their own rebuild afterwards.
int GGraphicsObject::translate(GVec4f delta) {
    position.x += delta.x;
    position.y += delta.y;
    position.z += delta.z;
    return 0;
}

// Goes through the virtual setPosition, so an override's extra work runs here too.
int GGraphicsObject::moveTo(GVec4f p) { return setPosition(p); }

int GGraphicsObject::setPosition(GVec4f p) {
    position = p;
    return 0;
}

int GGraphicsObject::setRotation(GVec4f r) {
    rotation = r;
    return 0;
}

int GGraphicsObject::copyPositionTo(GVec4f* out) {
    if (out == nullptr) return 2;
    *out = position;
    return 0;
}

int GGraphicsObject::copyRotationTo(GVec4f* out) {
    if (out == nullptr) return 2;
    *out = rotation;
    return 0;
}

GVec4f GGraphicsObject::getAuxiliary() { return auxiliary; }

int GGraphicsObject::setAuxiliary(GVec4f v) {
    auxiliary = v;
    return 0;
}

GVec4f GGraphicsObject::getPosition() { return position; }

GVec4f GGraphicsObject::getRotation() { return rotation; }
