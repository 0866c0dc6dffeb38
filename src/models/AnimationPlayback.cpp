// Animation playback of a model instance: the step that plays at a moment,
// and the pose between two keyframes. Kept beside the animation records
// (Animation.h) rather than with the instance's drawing.
#include <vector>

#include "models/Animation.h"
#include "models/GModelInstance.h"
#include "models/GSkeleton.h"

int GModelInstance::animate(double now) {
    GAnimationState* state = animationState;
    if (state == nullptr || state->currentAnimation == nullptr) return 4;
    const std::vector<GAnimationStep>& steps = state->currentAnimation->steps;
    // An animation without steps, or one that has run out and was not restarted,
    // has nothing left to play: it stays ended.
    if (steps.empty() || state->keyIndex < 0 || state->keyIndex >= static_cast<int>(steps.size())) {
        state->ended = 1;
        return 1;
    }
    if (state->startPending) {
        state->startTime = now;
        state->startPending = false;
    }
    state->elapsedTime = now - state->startTime;
    if (static_cast<double>(steps[static_cast<size_t>(state->keyIndex)].duration) < state->elapsedTime) {
        state->keyIndex += 1;
        if (state->keyIndex >= static_cast<int>(steps.size())) {
            state->ended = 1;
            return 1;
        }
        state->ended = 0;
        state->elapsedTime = 0.0;
        state->startTime = now;
    }
    const GAnimationStep& step = steps[static_cast<size_t>(state->keyIndex)];
    const std::vector<GKeyframe>& keyframes = *state->keyframes;
    applyPose(keyframes[static_cast<size_t>(step.fromKeyframe)], keyframes[static_cast<size_t>(step.toKeyframe)],
              static_cast<float>(state->elapsedTime));
    return 0;
}

void GModelInstance::applyPose(const GKeyframe& from, const GKeyframe& to, float t) {
    if (skeleton == nullptr || skeleton->rootBone == nullptr) return;
    GBone* root = skeleton->rootBone;
    root->resetPose();
    const float d = to.duration, e = t;
    // Bone numbers of both keyframes, with start and end angles (0 where a keyframe has none).
    std::vector<int> bones = from.bones;
    std::vector<GVec4f> start = from.boneAngles;
    std::vector<GVec4f> end(bones.size(), GVec4f());
    for (size_t k = 0; k < to.bones.size(); ++k) {
        size_t p = 0;
        while (p < bones.size() && bones[p] != to.bones[k]) ++p;
        if (p < bones.size()) {
            end[p] = to.boneAngles[k];
        } else {
            bones.push_back(to.bones[k]);
            start.push_back(GVec4f());
            end.push_back(to.boneAngles[k]);
        }
    }
    constexpr float degreesToRadians = 0.0174532924f;
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i] == -1) continue;  // a slot without a key
        GBone* bone = root->findBone(bones[i]);
        if (bone == nullptr) continue;
        const GVec4f a = d != 0.0f ? GVec4f::lerp(start[i], end[i], e / d) : start[i];
        bone->angles.x = a.x * degreesToRadians;
        bone->angles.y = a.y * degreesToRadians;
        bone->angles.z = a.z * degreesToRadians;
    }
    // A target of zero duration takes the start's root position.
    GVec4f r = d != 0.0f ? GVec4f::lerp(from.rootPosition, to.rootPosition, e / d) : from.rootPosition;
    r.x *= skeleton->scale;
    r.y *= skeleton->scale;
    r.z *= skeleton->scale;
    root->rootOffset = r;
    root->updateTransforms(nullptr);
}

