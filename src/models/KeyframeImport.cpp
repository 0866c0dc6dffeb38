#include "models/KeyframeImport.h"

#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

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
    size_t slots = 0;  // one per node of the skeleton, indexed by node index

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

// The value of a channel at sorted time g, from the channel's own keys: between
// the keys before and after it by time; before the first key or after the last,
// the nearest key. False when the channel has no key at all.
template <typename HasKey, typename Value>
bool valueByTime(const Conversion& c, size_t g, const HasKey& hasKey, const Value& value, GVec4f& out) {
    std::optional<size_t> before, after;
    for (size_t t = g; t-- > 0;) {
        if (hasKey(c.indexAt(c.sortedKeyTimes[t]))) {
            before = t;
            break;
        }
    }
    for (size_t t = g + 1; t < c.sortedKeyTimes.size(); ++t) {
        if (hasKey(c.indexAt(c.sortedKeyTimes[t]))) {
            after = t;
            break;
        }
    }
    if (before && after) {
        const double t0 = c.sortedKeyTimes[*before], t1 = c.sortedKeyTimes[*after];
        const auto f = static_cast<float>((c.sortedKeyTimes[g] - t0) / (t1 - t0));
        const GVec4f a = value(c.indexAt(t0)), b = value(c.indexAt(t1));
        out = GVec4f::lerp(a, b, f);
        return true;
    }
    if (before || after) {
        out = value(c.indexAt(c.sortedKeyTimes[before ? *before : *after]));
        return true;
    }
    return false;
}

void fillMissingAngles(Conversion& c) {
    for (size_t j = 0; j < c.slots; ++j) {
        auto hasKey = [&](int v) { return c.frames[static_cast<size_t>(v)].bones[j] != -1; };
        auto angles = [&](int v) { return c.frames[static_cast<size_t>(v)].boneAngles[j]; };
        // Filled from the keys as they came from the file, not from filled ones.
        std::vector<std::pair<size_t, GVec4f>> filled;
        for (size_t g = 0; g < c.sortedKeyTimes.size(); ++g) {
            const int h = c.indexAt(c.sortedKeyTimes[g]);
            GVec4f value;
            if (!hasKey(h) && valueByTime(c, g, hasKey, angles, value)) filled.emplace_back(static_cast<size_t>(h), value);
        }
        for (const auto& [frame, value] : filled) {
            c.frames[frame].boneAngles[j] = value;
            c.frames[frame].bones[j] = static_cast<int>(j);
        }
    }
}

void fillRootPositions(Conversion& c, int rootNodeIndex) {
    // A root node without a slot in the keyframes cannot give positions.
    if (rootNodeIndex < 0 || static_cast<size_t>(rootNodeIndex) >= c.slots) return;
    const size_t r = static_cast<size_t>(rootNodeIndex);
    auto hasKey = [&](int v) { return static_cast<bool>(c.positionKeyFlags[static_cast<size_t>(v)][r]); };
    auto position = [&](int v) { return c.frames[static_cast<size_t>(v)].bonePositions[r]; };
    for (size_t g = 0; g < c.sortedKeyTimes.size(); ++g) {
        const int f = c.indexAt(c.sortedKeyTimes[g]);
        GVec4f value;
        if (!hasKey(f) && valueByTime(c, g, hasKey, position, value)) {
            c.frames[static_cast<size_t>(f)].rootPosition = GVec4f(value.x, value.y, value.z, 1);
        }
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
    // Every node has its slot, whatever the number of channels: a channel for a
    // node whose index lies beyond the channel count must still animate it.
    Conversion c{frames, {}, {}, {}, nodeNames.size()};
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
        f.bones.assign(c.slots, -1);
        f.boneAngles.assign(c.slots, GVec4f(0, 0, 0, 0));
        f.bonePositions.assign(c.slots, GVec4f(0, 0, 0, -1));
    }
    c.positionKeyFlags.assign(keyCount, std::vector<bool>(c.slots, false));

    for (unsigned ch = 0; ch < anim->mNumChannels; ++ch) {
        const aiNodeAnim* channel = anim->mChannels[ch];
        const int b = indexOfName(nodeNames, channel->mNodeName.C_Str());
        // A channel whose node is missing, or whose node has no slot, cannot be placed.
        if (b < 0 || static_cast<size_t>(b) >= c.slots) continue;
        const size_t slot = static_cast<size_t>(b);
        const bool isMiddle = equalsIgnoringCase(channel->mNodeName.C_Str(), "middle");
        // A position key is where the node stands, as its bind translation says
        // where it stands in the bind pose; the pose moves it by the difference.
        aiVector3D bind(0, 0, 0);
        if (const aiNode* node = scene->mRootNode != nullptr ? scene->mRootNode->FindNode(channel->mNodeName) : nullptr) {
            const aiMatrix4x4& t = node->mTransformation;
            bind = aiVector3D(t.a4, t.b4, t.c4);
        }
        for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
            const int i = indexOfTime(c.keyTimes, channel->mPositionKeys[k].mTime);
            if (i < 0) continue;  // a position key between rotation keys has no keyframe
            const aiVector3D p = channel->mPositionKeys[k].mValue - bind;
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
