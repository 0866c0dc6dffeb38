#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "math/GVec4f.h"

constexpr std::size_t ANIMATION_NAME_SIZE = 25;

// One pose: per bone slot a joint rotation in degrees and optionally a position,
// the root's translation, and the seconds from the previous keyframe to this one.
struct GKeyframe {
    int id = 0;
    char name[ANIMATION_NAME_SIZE] = {};
    GVec4f rootPosition;
    std::vector<int> bones;  // bone index per slot, -1 where the pose has no key
    std::vector<GVec4f> boneAngles;
    std::vector<GVec4f> bonePositions;
    float duration = 0.0f;
};

struct GAnimationStep {
    int number = 0;
    int fromKeyframe = 0;
    int toKeyframe = 0;
    float duration = 0.0f;
    char name[ANIMATION_NAME_SIZE] = {};
};

struct GAnimation {
    int id = 0;
    char name[ANIMATION_NAME_SIZE] = {};
    std::vector<GAnimationStep> steps;
};

// Per instance: which animation plays, which step, since when.
struct GAnimationState {
    GAnimation* currentAnimation = nullptr;
    std::vector<GAnimation>* animations = nullptr;  // the layout's, shared
    std::vector<GKeyframe>* keyframes = nullptr;    // the layout's, shared
    double startTime = 0.0;
    double elapsedTime = 0.0;
    int keyIndex = 0;
    int ended = 1;
    // Set by a restart without a start time: the next animate call starts the
    // animation then, so that its first step plays in full.
    bool startPending = false;
};

// Index of the first animation with exactly that name, or -1.
int findAnimation(const GAnimationState& state, const std::string& name);
