#include "models/KeyframeImport.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "math/GMatrix16.h"
#include "models/MeshRecords.h"
#include "models/SkinImport.h"

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Euler angles in degrees of a rotation key, through the matrix Assimp builds for it.
GVec4f keyAngles(const aiQuaternion& q) {
    const aiMatrix3x3 r = q.GetMatrix();
    GMatrix16 m;
    m.m[0] = r.a1; m.m[1] = r.a2; m.m[2] = r.a3;
    m.m[4] = r.b1; m.m[5] = r.b2; m.m[6] = r.b3;
    m.m[8] = r.c1; m.m[9] = r.c2; m.m[10] = r.c3;
    m.m[15] = 1.0f;
    return m.toEulerDegrees();
}

struct Conversion {
    std::vector<GKeyframe>& frames;  // the K new keyframes, in first-seen order
    std::vector<double> keyTimes;
    std::vector<double> sortedKeyTimes;
    std::vector<std::vector<bool>> positionKeyFlags;
    size_t channels = 0;

    GKeyframe& at(double t) { return frames[static_cast<size_t>(indexOfTime(keyTimes, t))]; }
    int indexAt(double t) const { return indexOfTime(keyTimes, t); }
};

void buildAnimationSteps(Conversion& c, GAnimation& animation) {
    // With fewer than two key times there is no step to take.
    if (c.sortedKeyTimes.size() < 2) return;
    int previous = c.indexAt(c.sortedKeyTimes[0]);
    c.frames[0].duration = static_cast<float>(c.sortedKeyTimes[1]);
    animation.id = 0;
    for (size_t i = 1; i < c.sortedKeyTimes.size(); ++i) {
        const int k = c.indexAt(c.sortedKeyTimes[i]);
        const float duration = static_cast<float>((c.sortedKeyTimes[i] - c.sortedKeyTimes[i - 1]) * 0.1);
        c.frames[static_cast<size_t>(k)].duration = duration;
        GAnimationStep step;
        step.number = static_cast<int>(i - 1);
        step.fromKeyframe = previous;
        step.toKeyframe = k;
        step.duration = duration;
        copyText(step.name, std::to_string(i - 1));
        animation.steps.push_back(step);
        previous = k;
    }
}

// The blend of fillMissingAngles and fillRootPositions: from the previous value
// towards the next key, weighted 1/n.
template <typename HasKey, typename Value>
bool lookAhead(Conversion& c, size_t g, const HasKey& hasKey, const Value& value, const GVec4f& before, GVec4f& out) {
    int n = 0;
    float s = 0.0f;
    for (size_t t = g + 1; t < c.sortedKeyTimes.size(); ++t) {
        const int v = c.indexAt(c.sortedKeyTimes[t]);
        ++n;
        s += c.frames[static_cast<size_t>(v)].duration;
        if (hasKey(v)) {
            out = GVec4f::interpolate(s, s / static_cast<float>(n), before, value(v));
            return true;
        }
    }
    return false;
}

void fillMissingAngles(Conversion& c) {
    if (c.sortedKeyTimes.empty()) return;
    for (size_t j = 0; j < c.channels; ++j) {
        int previous = c.indexAt(c.sortedKeyTimes[0]);
        for (size_t g = 0; g < c.sortedKeyTimes.size(); ++g) {
            const int h = c.indexAt(c.sortedKeyTimes[g]);
            GKeyframe& frame = c.frames[static_cast<size_t>(h)];
            if (frame.bones[j] == -1) {
                const GVec4f before = c.frames[static_cast<size_t>(previous)].boneAngles[j];
                GVec4f filled;
                const bool found = lookAhead(
                    c, g, [&](int v) { return c.frames[static_cast<size_t>(v)].bones[j] != -1; },
                    [&](int v) { return c.frames[static_cast<size_t>(v)].boneAngles[j]; }, before, filled);
                frame.boneAngles[j] = found ? filled : before;
                frame.bones[j] = static_cast<int>(j);
            }
            previous = h;
        }
    }
}

void fillRootPositions(Conversion& c, int rootNodeIndex) {
    // A root node without a slot in the keyframes cannot give positions.
    if (rootNodeIndex < 0 || static_cast<size_t>(rootNodeIndex) >= c.channels || c.sortedKeyTimes.empty()) return;
    const size_t r = static_cast<size_t>(rootNodeIndex);
    int previous = c.indexAt(c.sortedKeyTimes[0]);
    for (size_t e = 0; e < c.sortedKeyTimes.size(); ++e) {
        const int f = c.indexAt(c.sortedKeyTimes[e]);
        if (!c.positionKeyFlags[static_cast<size_t>(f)][r]) {
            const GVec4f before = c.frames[static_cast<size_t>(previous)].bonePositions[r];
            GVec4f filled;
            const bool found = lookAhead(
                c, e, [&](int v) { return static_cast<bool>(c.positionKeyFlags[static_cast<size_t>(v)][r]); },
                [&](int v) { return c.frames[static_cast<size_t>(v)].bonePositions[r]; }, before, filled);
            if (found) {
                c.frames[static_cast<size_t>(f)].rootPosition = filled;
            } else if (f > 0) {
                // The keyframe stored just before, not the one before in time.
                c.frames[static_cast<size_t>(f)].rootPosition = c.frames[static_cast<size_t>(f - 1)].bonePositions[r];
            }
            // The first stored keyframe has no one before it: it keeps (0, 0, 0, 0).
        }
        previous = f;
    }
}

}  // namespace

int indexOfTime(const std::vector<double>& times, double t) {
    for (size_t i = 0; i < times.size(); ++i) {
        if (times[i] == t) return static_cast<int>(i);
    }
    return -1;
}

void importKeyframes(const aiScene* scene, int rootNodeIndex, const std::vector<std::string>& nodeNames,
                     std::vector<GAnimation>& animations, std::vector<GKeyframe>& keyframes) {
    if (scene == nullptr || scene->mNumAnimations == 0) return;
    animations.assign(scene->mNumAnimations, GAnimation());
    const aiAnimation* anim = scene->mAnimations[0];

    std::vector<GKeyframe> frames;
    Conversion c{frames, {}, {}, {}, anim->mNumChannels};
    for (unsigned ch = 0; ch < anim->mNumChannels; ++ch) {
        const aiNodeAnim* channel = anim->mChannels[ch];
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
            const double t = channel->mRotationKeys[k].mTime;
            if (indexOfTime(c.keyTimes, t) < 0) c.keyTimes.push_back(t);
        }
    }
    const size_t keyCount = c.keyTimes.size();
    frames.resize(keyCount);
    for (size_t i = 0; i < keyCount; ++i) {
        GKeyframe& f = frames[i];
        f.id = static_cast<int>(i);
        char name[ANIMATION_NAME_SIZE];
        std::snprintf(name, sizeof name, "anim%ikeyframe%i", 0, static_cast<int>(i));
        copyText(f.name, name);
        f.rootPosition = GVec4f(0, 0, 0, 0);
        f.bones.assign(c.channels, -1);
        f.boneAngles.assign(c.channels, GVec4f(0, 0, 0, 0));
        f.bonePositions.assign(c.channels, GVec4f(0, 0, 0, -1));
    }
    c.positionKeyFlags.assign(keyCount, std::vector<bool>(c.channels, false));

    for (unsigned ch = 0; ch < anim->mNumChannels; ++ch) {
        const aiNodeAnim* channel = anim->mChannels[ch];
        const int b = indexOfName(nodeNames, channel->mNodeName.C_Str());
        // A channel whose node is missing, or whose node has no slot, cannot be placed.
        if (b < 0 || static_cast<size_t>(b) >= c.channels) continue;
        const size_t slot = static_cast<size_t>(b);
        const bool isMiddle = equalsIgnoringCase(channel->mNodeName.C_Str(), "middle");
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
            const int i = indexOfTime(c.keyTimes, channel->mPositionKeys[k].mTime);
            if (i < 0) continue;  // a position key between rotation keys has no keyframe
            const aiVector3D& p = channel->mPositionKeys[k].mValue;
            const GVec4f v(p.x, p.y, p.z, 1);
            frames[static_cast<size_t>(i)].bonePositions[slot] = v;
            if (isMiddle) frames[static_cast<size_t>(i)].rootPosition = v;
            c.positionKeyFlags[static_cast<size_t>(i)][slot] = true;
        }
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
            const int i = indexOfTime(c.keyTimes, channel->mRotationKeys[k].mTime);
            frames[static_cast<size_t>(i)].bones[slot] = b;
            frames[static_cast<size_t>(i)].boneAngles[slot] = keyAngles(channel->mRotationKeys[k].mValue);
        }
    }

    c.sortedKeyTimes = c.keyTimes;
    std::sort(c.sortedKeyTimes.begin(), c.sortedKeyTimes.end());
    buildAnimationSteps(c, animations[0]);
    fillMissingAngles(c);
    fillRootPositions(c, rootNodeIndex);
    copyText(animations[0].name, "base");
    animations[0].id = 0;
    // The animations after the first keep no steps; they are numbered and named by their file names.
    for (size_t a = 1; a < animations.size(); ++a) {
        animations[a].id = static_cast<int>(a);
        copyText(animations[a].name, scene->mAnimations[a]->mName.C_Str());
    }
    keyframes.insert(keyframes.end(), frames.begin(), frames.end());
}
