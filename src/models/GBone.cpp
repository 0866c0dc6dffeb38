/*
 * Poses a tree of joints and hands out the resulting matrices. Playback calls resetPose on the
 * root, sets angles on bones reached through findBone, stores the root's shift in rootOffset and
 * then calls updateTransforms, which walks from parent to child. writeTransforms and draw only
 * read what is stored, so a changed angle shows up only after another updateTransforms.
 */
#include "models/GBone.h"

#include <GL/glew.h>

#include <cstring>

#include "fx/AttributeSlots.h"
#include "objects/GCamera.h"
#include "render/DebugLines.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

GBone::GBone(const GBone& other)
    : GObject(other),
      index(other.index),
      parentIndex(other.parentIndex),
      jointPosition(other.jointPosition),
      currentPosition(other.currentPosition),
      bindTransform(other.bindTransform),
      toJoint(other.toJoint),
      jointRotationX(other.jointRotationX),
      jointRotationY(other.jointRotationY),
      jointRotationZ(other.jointRotationZ),
      fromJoint(other.fromJoint),
      globalTransform(other.globalTransform),
      angles(other.angles) {
    std::memcpy(name, other.name, sizeof name);
    // The hit box and the children are cloned, not shared: each bone deletes its own, and a shared
    // pointer would be freed twice.
    if (other.hitBox != nullptr) hitBox = new GBoundingBox(*other.hitBox);
    for (const GBone* child : other.children) children.push_back(new GBone(*child));
}

GBone::~GBone() {
    delete hitBox;
    for (GBone* child : children) delete child;
}

void GBone::updateTransforms(const GMatrix16* parentTransform) {
    toJoint = GMatrix16::translation(jointPosition.x, jointPosition.y, jointPosition.z);
    jointRotationX = GMatrix16::rotationX(angles.x);
    jointRotationY = GMatrix16::rotationY(angles.y);
    jointRotationZ = GMatrix16::rotationZ(angles.z);
    fromJoint = GMatrix16::translation(-jointPosition.x, -jointPosition.y, -jointPosition.z);
    const GMatrix16 parent = parentTransform != nullptr ? *parentTransform : GMatrix16::identity();
    // Read from right to left: move the joint to the origin, turn about Z, Y and X, move back,
    // then apply the parent. A joint at (0, 2, 0) goes to the origin, is unaffected by the turns
    // and returns to (0, 2, 0), so a bone's own angles never move its joint.
    globalTransform = parent * toJoint * jointRotationX * jointRotationY * jointRotationZ * fromJoint;
    if (parentIndex == -1) {
        rootTranslation = GMatrix16::translation(rootOffset.x, rootOffset.y, rootOffset.z);
        // Multiplied on the right, the offset moves vertices before the root's rotation, so the
        // shift is itself turned by the root's angles.
        globalTransform = globalTransform * rootTranslation;
    }
    currentPosition = globalTransform * jointPosition;
    if (hitBox != nullptr) {
        hitBox->transformedMin = globalTransform * hitBox->localMin;
        hitBox->transformedMax = globalTransform * hitBox->localMax;
        hitBox->computeCorners();
    }
    // Children come last because they build on this bone's finished globalTransform, including the
    // root's shift.
    for (GBone* child : children) child->updateTransforms(&globalTransform);
}

// Clears the angles of the whole subtree but leaves globalTransform as it was until
// updateTransforms runs.
void GBone::resetPose() {
    currentPosition = jointPosition;
    angles = GVec4f(0, 0, 0, 0);
    for (GBone* child : children) child->resetPose();
}

GBone* GBone::findBone(int boneIndex) {
    if (index == boneIndex) return this;
    for (GBone* child : children) {
        if (GBone* found = child->findBone(boneIndex)) return found;
    }
    return nullptr;
}

// Leaves out the bone itself: a root with two children, one of which has a child, gives (1 + 1) +
// (1 + 0) = 3.
int GBone::countDescendants() const {
    int count = 0;
    for (const GBone* child : children) count += 1 + child->countDescendants();
    return count;
}

// The slot follows from the bone's index, not its place in the tree: index 3 fills floats 48 to
// 63. The buffer must hold 16 floats for each index up to the highest, and slots of unused indices
// stay untouched.
void GBone::writeTransforms(float* buffer) const {
    std::memcpy(buffer + 16 * index, globalTransform.m, sizeof globalTransform.m);
    for (const GBone* child : children) child->writeTransforms(buffer);
}

void GBone::draw(const GMatrix16* modelMatrix, const GMatrix16* placementMatrix, int flags, double time,
                 double frameTime) {
    GScene& scene = GScene::instance();
    if ((scene.flags & SCENE_DRAW_HITBOXES) && hitBox != nullptr) hitBox->draw(modelMatrix, placementMatrix);
    GCamera* camera = scene.getCurrentCamera();
    if (camera != nullptr) {
        const GMatrix16 m = (modelMatrix ? *modelMatrix : GMatrix16::identity()) *
                            (placementMatrix ? *placementMatrix : GMatrix16::identity());
        const GMatrix16 mvp = camera->projection * m;
        const float blue[3] = {0, 0, 1};
        std::vector<float> lines;
        for (const GBone* child : children) {
            lines.insert(lines.end(), {currentPosition.x, currentPosition.y, currentPosition.z, child->currentPosition.x,
                                       child->currentPosition.y, child->currentPosition.z});
        }
        drawDebugLines(mvp, blue, [&] {
            // With no buffer bound, glVertexPointer takes lines.data() as an address in client
            // memory.
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glVertexPointer(3, GL_FLOAT, 0, lines.data());
            glEnableClientState(GL_VERTEX_ARRAY);
            glColor4f(1, 0, 0, 1);
            // Three floats make a vertex: two children give 12 floats, 4 vertices and so 2 lines.
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() / 3));
            // Leave no vertex array enabled for the drawing that follows.
            glDisableClientState(GL_VERTEX_ARRAY);
            glDisableVertexAttribArray(fx::slot::POSITION);
        });
    }
    for (GBone* child : children) child->draw(modelMatrix, placementMatrix, flags, time, frameTime);
}
