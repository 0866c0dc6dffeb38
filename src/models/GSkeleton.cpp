/*
 * Hands copying, drawing and rescaling to the bone tree under rootBone, which the skeleton owns
 * and deletes; without a root bone it draws nothing and setScale only records the factor.
 */
#include "models/GSkeleton.h"

#include <cstring>

#include "models/MeshRecords.h"

GSkeleton::GSkeleton() { copyText(name, "default"); }

GSkeleton::GSkeleton(const GSkeleton& other) : GGraphicsObject(), scale(other.scale) {
    rotation = other.rotation;
    position = other.position;
    std::memcpy(name, other.name, sizeof name);
    if (other.rootBone != nullptr) rootBone = new GBone(*other.rootBone);
}

GSkeleton::~GSkeleton() { delete rootBone; }

int GSkeleton::render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) {
    if (rootBone != nullptr) rootBone->draw(view, model, flags, time, dt);
    return 0;
}

namespace {
void scaleJoints(GBone* bone, float factor) {
    bone->jointPosition.x *= factor;
    bone->jointPosition.y *= factor;
    bone->jointPosition.z *= factor;
    for (GBone* child : bone->children) scaleJoints(child, factor);
}
}  // namespace

// Joints are multiplied in place, so setScale(2) followed by setScale(3) leaves them at 6 times
// their first position while scale reads 3.
void GSkeleton::setScale(float factor) {
    if (rootBone != nullptr) scaleJoints(rootBone, factor);
    scale = factor;
}
