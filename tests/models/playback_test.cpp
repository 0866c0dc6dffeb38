// Keyframe import on hand-built scenes, and animation playback on a small skeleton.
#include <gtest/gtest.h>

#include <assimp/scene.h>

#include <cmath>
#include <memory>

#include "models/GModelInstance.h"
#include "models/KeyframeImport.h"
#include "render/GScene.h"

namespace {

constexpr float degrees = 0.0174532924f;

// A scene with a root node, child nodes named as given, and one animation whose
// channels carry rotation keys at the given times (each key a different turn).
struct Channel {
    std::string node;
    std::vector<double> times;
    std::vector<aiQuaternion> rotations;  // empty: a turn about z by the key's index
    std::vector<std::pair<double, aiVector3D>> positions;
};

std::unique_ptr<aiScene> sceneWith(const std::vector<std::string>& children, const std::vector<Channel>& channels,
                                   unsigned animationCount = 1) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("Root");
    scene->mRootNode->mNumChildren = static_cast<unsigned>(children.size());
    scene->mRootNode->mChildren = new aiNode*[children.size()];
    for (size_t i = 0; i < children.size(); ++i) {
        scene->mRootNode->mChildren[i] = new aiNode(children[i]);
        scene->mRootNode->mChildren[i]->mParent = scene->mRootNode;
    }
    scene->mNumAnimations = animationCount;
    scene->mAnimations = new aiAnimation*[animationCount];
    for (unsigned a = 0; a < animationCount; ++a) {
        scene->mAnimations[a] = new aiAnimation();
        scene->mAnimations[a]->mName = aiString("extra" + std::to_string(a));
    }
    aiAnimation* anim = scene->mAnimations[0];
    anim->mNumChannels = static_cast<unsigned>(channels.size());
    anim->mChannels = new aiNodeAnim*[channels.size()];
    for (size_t c = 0; c < channels.size(); ++c) {
        auto* ch = new aiNodeAnim();
        ch->mNodeName = aiString(channels[c].node);
        ch->mNumRotationKeys = static_cast<unsigned>(channels[c].times.size());
        ch->mRotationKeys = new aiQuatKey[ch->mNumRotationKeys];
        for (size_t k = 0; k < channels[c].times.size(); ++k) {
            const aiQuaternion q = channels[c].rotations.empty()
                                       ? aiQuaternion(aiVector3D(0, 0, 1), 0.1f * static_cast<float>(k + 1))
                                       : channels[c].rotations[k];
            ch->mRotationKeys[k] = aiQuatKey(channels[c].times[k], q);
        }
        ch->mNumPositionKeys = static_cast<unsigned>(channels[c].positions.size());
        if (ch->mNumPositionKeys > 0) {
            ch->mPositionKeys = new aiVectorKey[ch->mNumPositionKeys];
            for (size_t k = 0; k < channels[c].positions.size(); ++k) {
                ch->mPositionKeys[k] = aiVectorKey(channels[c].positions[k].first, channels[c].positions[k].second);
            }
        }
        anim->mChannels[c] = ch;
    }
    return scene;
}

std::vector<std::string> namesOf(const std::vector<std::string>& children) {
    std::vector<std::string> names = {"Root"};
    names.insert(names.end(), children.begin(), children.end());
    return names;
}

}  // namespace

TEST(KeyframeImport, OneChannelThreeKeys) {
    const auto scene = sceneWith({"Bone"}, {{"Root", {0, 10, 20}, {}, {}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 0, namesOf({"Bone"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 3u);
    EXPECT_STREQ(keyframes[2].name, "anim0keyframe2");
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_STREQ(animations[0].name, "base");
    ASSERT_EQ(animations[0].steps.size(), 2u);
    EXPECT_EQ(animations[0].steps[0].fromKeyframe, 0);
    EXPECT_EQ(animations[0].steps[0].toKeyframe, 1);
    EXPECT_FLOAT_EQ(animations[0].steps[0].duration, 1.0f);
    EXPECT_FLOAT_EQ(animations[0].steps[1].duration, 1.0f);
    EXPECT_STREQ(animations[0].steps[1].name, "1");
    EXPECT_FLOAT_EQ(keyframes[0].duration, 10.0f);  // the first keyframe takes the second time, unscaled
}

TEST(KeyframeImport, TwoChannelsFillTheMissingKey) {
    const auto scene = sceneWith({"Bone"}, {{"Root", {0, 10}, {}, {}}, {"Bone", {0, 5, 10}, {}, {}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 0, namesOf({"Bone"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 3u);  // times 0, 10, 5 in first-seen order
    const auto& steps = animations[0].steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].fromKeyframe, 0);
    EXPECT_EQ(steps[0].toKeyframe, 2);
    EXPECT_EQ(steps[1].fromKeyframe, 2);
    EXPECT_EQ(steps[1].toKeyframe, 1);
    EXPECT_FLOAT_EQ(steps[0].duration, 0.5f);
    EXPECT_FLOAT_EQ(steps[1].duration, 0.5f);
    // The first channel has no key at 5: halfway in time between its keys at 0 and 10.
    EXPECT_EQ(keyframes[2].bones[0], 0);
    EXPECT_NEAR(keyframes[2].boneAngles[0].z, (keyframes[0].boneAngles[0].z + keyframes[1].boneAngles[0].z) / 2, 1e-4f);
    EXPECT_NE(keyframes[1].boneAngles[0].z, 0.0f);
    for (const GKeyframe& k : keyframes)
        for (int b : k.bones) EXPECT_NE(b, -1);
}

// Sparse keys at uneven times: a missing key is filled by time between its
// neighbours, and a gap at either end holds the nearest key.
TEST(KeyframeImport, SparseKeysAreFilledByTime) {
    const aiQuaternion turn10(aiVector3D(0, 0, 1), 10 * degrees), turn30(aiVector3D(0, 0, 1), 30 * degrees);
    const auto scene = sceneWith({"Bone"}, {{"Root", {0, 2, 10, 12}, {}, {}},
                                            {"Bone", {2, 10}, {turn10, turn30}, {}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 0, namesOf({"Bone"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 4u);  // times 0, 2, 10, 12
    const size_t bone = 1;           // the node index of "Bone"
    // A turn about +z reads as a negative z angle in the skeleton's convention.
    auto z = [&](size_t k) { return -keyframes[k].boneAngles[bone].z; };
    EXPECT_NEAR(z(1), 10.0f, 1e-3f);
    EXPECT_NEAR(z(2), 30.0f, 1e-3f);
    EXPECT_NEAR(z(0), 10.0f, 1e-3f);  // before the first key: held
    EXPECT_NEAR(z(3), 30.0f, 1e-3f);  // after the last key: held
    const auto middle = sceneWith({"Bone"}, {{"Root", {0, 2, 4, 10}, {}, {}},
                                             {"Bone", {2, 10}, {turn10, turn30}, {}}});
    std::vector<GAnimation> moreAnimations;
    std::vector<GKeyframe> more;  // the import appends to the layout's lists
    importKeyframes(middle.get(), 0, namesOf({"Bone"}), moreAnimations, more);
    ASSERT_EQ(more.size(), 4u);
    EXPECT_NEAR(-more[2].boneAngles[bone].z, 10.0f + 20.0f * 2.0f / 8.0f, 1e-3f);  // at 4 of 2..10
}

// Channels for only some nodes, fewer channels than nodes: a channel whose node
// index lies beyond the channel count still animates its node.
TEST(KeyframeImport, ChannelsForLaterNodesAnimateThem) {
    const auto scene = sceneWith({"A", "B", "C"}, {{"C", {0, 10}, {}, {}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 0, namesOf({"A", "B", "C"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 2u);
    ASSERT_EQ(keyframes[1].bones.size(), 4u);
    EXPECT_EQ(keyframes[1].bones[3], 3);
    EXPECT_NE(keyframes[1].boneAngles[3].z, 0.0f);
    EXPECT_EQ(keyframes[1].bones[1], -1);
}

// The root's position keys are filled by time as well, and held at the ends.
TEST(KeyframeImport, RootPositionsAreFilledByTime) {
    const auto scene = sceneWith({"middle"}, {{"Root", {0, 4, 8, 12}, {}, {}},
                                              {"middle", {0, 4, 8, 12}, {}, {{4, aiVector3D(0, 10, 0)}, {8, aiVector3D(0, 30, 0)}}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 1, namesOf({"middle"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 4u);
    EXPECT_NEAR(keyframes[1].rootPosition.y, 10.0f, 1e-5f);
    EXPECT_NEAR(keyframes[2].rootPosition.y, 30.0f, 1e-5f);
    EXPECT_NEAR(keyframes[0].rootPosition.y, 10.0f, 1e-5f);  // not blended up from (0, 0, 0)
    EXPECT_NEAR(keyframes[3].rootPosition.y, 30.0f, 1e-5f);
}

TEST(KeyframeImport, QuaternionsToDegrees) {
    const float h = std::sqrt(0.5f);
    const auto scene = sceneWith({}, {{"Root", {0, 1}, {aiQuaternion(1, 0, 0, 0), aiQuaternion(h, h, 0, 0)}, {}}});
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 0, {"Root"}, animations, keyframes);
    ASSERT_EQ(keyframes.size(), 2u);
    EXPECT_NEAR(keyframes[0].boneAngles[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(keyframes[1].boneAngles[0].x, -90.0f, 0.05f);  // asin near 1 is touchy in floats
    EXPECT_NEAR(keyframes[1].boneAngles[0].y, 0.0f, 1e-4f);
    EXPECT_NEAR(keyframes[1].boneAngles[0].z, 0.0f, 1e-4f);
}

TEST(KeyframeImport, MiddleInCapitalsGivesRootPositionsAndOtherAnimationsGetNoSteps) {
    const auto scene = sceneWith({"MIDDLE"}, {{"Root", {0, 10}, {}, {}},
                                              {"MIDDLE", {0, 10}, {}, {{0, aiVector3D(1, 2, 3)}, {10, aiVector3D(4, 5, 6)}}}},
                                 3);
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 1, namesOf({"MIDDLE"}), animations, keyframes);
    EXPECT_EQ(keyframes[1].rootPosition.y, 5.0f);
    EXPECT_EQ(keyframes[0].rootPosition.x, 1.0f);
    EXPECT_EQ(keyframes[0].bonePositions[0].w, -1.0f);  // no position key landed there
    ASSERT_EQ(animations.size(), 3u);
    EXPECT_STREQ(animations[0].name, "base");
    EXPECT_TRUE(animations[1].steps.empty());
    EXPECT_TRUE(animations[2].steps.empty());
}

// A root key is the node's position: a file whose "middle" stands 38 above its
// parent in the bind pose and keys it at 38 and 40 lifts the skeleton by 0 and 2.
TEST(KeyframeImport, RootKeyIsTheNodesPositionNotAnOffset) {
    const auto scene = sceneWith({"middle"}, {{"Root", {0, 10}, {}, {}},
                                              {"middle", {0, 10}, {}, {{0, aiVector3D(1, 38, 0)}, {10, aiVector3D(1, 40, 0)}}}});
    aiNode* middle = scene->mRootNode->mChildren[0];
    middle->mTransformation = aiMatrix4x4();
    middle->mTransformation.a4 = 1;
    middle->mTransformation.b4 = 38;
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene.get(), 1, namesOf({"middle"}), animations, keyframes);
    ASSERT_EQ(keyframes.size(), 2u);
    EXPECT_FLOAT_EQ(keyframes[0].rootPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(keyframes[0].rootPosition.y, 0.0f);
    EXPECT_FLOAT_EQ(keyframes[1].rootPosition.y, 2.0f);
}

class Playback : public ::testing::Test {
protected:
    void SetUp() override {
        layout.buildRootSkeleton();
        auto* child = new GBone();
        child->index = 1;
        child->parentIndex = 0;
        child->jointPosition = {1, 0, 0, 1};
        layout.skeleton->rootBone->jointPosition = {0, 0, 0, 1};
        layout.skeleton->rootBone->children.push_back(child);
        layout.keyframes.resize(4);
        for (size_t k = 0; k < 4; ++k) {
            GKeyframe& f = layout.keyframes[k];
            f.bones = {0, 1};
            f.boneAngles = {GVec4f(), GVec4f(0, 0, 90.0f * static_cast<float>(k), 0)};
            f.rootPosition = GVec4f(0, 10.0f * static_cast<float>(k), 0, 1);
            f.duration = 1.0f;
        }
        GAnimation base;
        copyText(base.name, "base");
        for (int s = 0; s < 3; ++s) base.steps.push_back({s, s, s + 1, 1.0f, {}});
        layout.animations = {base};
        layout.animationState = new GAnimationState();
        layout.animationState->animations = &layout.animations;
        layout.animationState->keyframes = &layout.keyframes;
        instance = std::make_unique<GModelInstance>(&layout);
    }
    float childAngle() { return instance->skeleton->rootBone->findBone(1)->angles.z; }

    GModelLayout layout;
    std::unique_ptr<GModelInstance> instance;
};

TEST_F(Playback, PoseBetweenTwoKeyframes) {
    instance->applyPose(layout.keyframes[0], layout.keyframes[1], 0.25f);
    EXPECT_NEAR(childAngle(), 22.5f * degrees, 1e-6f);
    EXPECT_NEAR(instance->skeleton->rootBone->rootOffset.y, 2.5f, 1e-5f);
    // A bone the start keyframe does not name starts from 0.
    GKeyframe from = layout.keyframes[2];
    from.bones = {0};
    from.boneAngles = {GVec4f()};
    instance->applyPose(from, layout.keyframes[1], 0.25f);
    EXPECT_NEAR(childAngle(), 22.5f * degrees, 1e-6f);
    // Slots without a key are skipped; a zero-length target takes the start.
    GKeyframe gap = layout.keyframes[1];
    gap.bones = {0, -1};
    gap.duration = 0.0f;
    instance->applyPose(layout.keyframes[3], gap, 0.5f);
    EXPECT_NEAR(childAngle(), 270.0f * degrees, 1e-5f);
    EXPECT_NEAR(instance->skeleton->rootBone->rootOffset.y, 30.0f, 1e-5f);
    // The joint turns about its own position: (2, 0, 0) on the child goes round
    // (1, 0, 0) to (1, -1, 0), and the root offset (0, 10, 0) moves everything.
    instance->applyPose(layout.keyframes[1], layout.keyframes[1], 0.0f);
    const GVec4f moved = instance->skeleton->rootBone->findBone(1)->globalTransform * GVec4f(2, 0, 0, 1);
    EXPECT_NEAR(moved.x, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 9.0f, 1e-5f);
}

TEST_F(Playback, OneStepPerCallAndTheBaseRestart) {
    GAnimationState& state = *instance->animationState;
    EXPECT_EQ(instance->animate(1.0), 4);  // nothing playing
    GScene::restartAnimation(instance.get(), &layout.animations[0]);
    EXPECT_EQ(instance->animate(1.0), 0);  // starts now: the first step from its beginning
    EXPECT_EQ(state.keyIndex, 0);
    EXPECT_EQ(instance->animate(10.0), 0);  // a long pause: one step only
    EXPECT_EQ(state.keyIndex, 1);
    EXPECT_EQ(state.ended, 0);
    EXPECT_EQ(instance->animate(10.5), 0);
    EXPECT_EQ(state.keyIndex, 1);
    EXPECT_EQ(instance->animate(12.0), 0);
    EXPECT_EQ(state.keyIndex, 2);
    EXPECT_EQ(instance->animate(14.0), 1);  // past the last step
    EXPECT_EQ(state.ended, 1);

    // The scene restarts "base", which then plays every step again from the
    // first, starting at the next update.
    GScene& scene = GScene::instance();
    scene.instances = {instance.get()};
    scene.updateInstances(15.0, 0.1);
    EXPECT_EQ(state.currentAnimation, &layout.animations[0]);
    EXPECT_EQ(state.keyIndex, 0);
    scene.updateInstances(15.1, 0.1);
    EXPECT_EQ(state.keyIndex, 0);
    EXPECT_DOUBLE_EQ(state.startTime, 15.1);
    scene.updateInstances(15.6, 0.1);  // halfway through the one-second first step
    EXPECT_EQ(state.keyIndex, 0);
    EXPECT_NEAR(state.elapsedTime, 0.5, 1e-9);
    scene.updateInstances(16.2, 0.1);
    EXPECT_EQ(state.keyIndex, 1);
    scene.instances.clear();

    // A start time given to the restart is kept: posed as of that moment.
    GScene::restartAnimation(instance.get(), &layout.animations[0], 0.0);
    EXPECT_EQ(instance->animate(0.5), 0);
    EXPECT_EQ(state.keyIndex, 0);
    EXPECT_NEAR(state.elapsedTime, 0.5, 1e-9);
}

TEST_F(Playback, AnimationWithoutBaseOrStepsEnds) {
    copyText(layout.animations[0].name, "dance");
    GScene& scene = GScene::instance();
    scene.instances = {instance.get()};
    GScene::restartAnimation(instance.get(), &layout.animations[0], 0.0);
    GAnimationState& state = *instance->animationState;
    state.keyIndex = 2;
    scene.updateInstances(5.0, 0.1);  // ends; no "base" to fall back to
    EXPECT_EQ(state.ended, 1);
    EXPECT_EQ(state.keyIndex, 3);
    scene.instances.clear();
    layout.animations[0].steps.clear();
    GScene::restartAnimation(instance.get(), &layout.animations[0]);
    EXPECT_EQ(instance->animate(0.1), 1);
    EXPECT_EQ(state.ended, 1);
}

TEST_F(Playback, SkeletonCopyAndScale) {
    layout.skeleton->rootBone->rootOffset = {5, 5, 5, 1};
    GSkeleton copy(*layout.skeleton);
    EXPECT_EQ(copy.rootBone->rootOffset.x, 0.0f);  // the root offset is not copied
    EXPECT_EQ(copy.rootBone->countDescendants(), 1);
    copy.setScale(0.2f);
    copy.setScale(0.2f);
    EXPECT_NEAR(copy.rootBone->findBone(1)->jointPosition.x, 0.04f, 1e-6f);
    EXPECT_EQ(copy.scale, 0.2f);
    EXPECT_EQ(layout.skeleton->rootBone->findBone(1)->jointPosition.x, 1.0f);  // a deep copy
    EXPECT_EQ(instance->buildBoneMatrices(), 2);
    EXPECT_EQ(instance->boneMatrices.size(), 32u);
}
