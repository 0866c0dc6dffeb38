// loadModel on small fixtures and on the demo's own models, through Assimp for real.
#include <gtest/gtest.h>
#include "platform/ImageReader.h"
#include <algorithm>

#include <filesystem>
#include <fstream>

#include "Image.h"
#include "TgaWriter.h"
#include "models/GModelLayout.h"
#include "models/GModelLoader.h"
#include "models/ObjReader.h"
#include "objects/GTextureCache.h"
#include "support/GlTestContext.h"

namespace {

std::string fixture(const std::string& name) { return std::string(MOATLIGHT_SOURCE_DIR) + "/tests/data/" + name; }

class ModelLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext();
        loader.importedMeshCount = 0;
        // The seven-mesh fixture names "pattern.tga" relative to the working folder
        // (white, as the drawing tests that share the texture cache expect).
        Image white(4, 4);
        for (Color& c : white.pixels) c = Color{1, 1, 1, 1};
        writeTga("pattern.tga", white);
    }
    void TearDown() override { std::filesystem::remove("pattern.tga"); }
    GModelLoader& loader = *GModelLoader::instance();
};

}  // namespace

TEST_F(ModelLoading, SixthMeshHiddenInTheFirstFileOnly) {
    testing::internal::CaptureStdout();
    GModelLayout* first = loader.loadModel(fixture("seven_meshes.dae"), 1.0f, 0);
    GModelLayout* second = loader.loadModel(fixture("seven_meshes.dae"), 1.0f, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->meshes.size(), 7u);
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(first->meshes[i]->isVisible(), i != 5) << i;
    for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(second->meshes[i]->isVisible()) << i;
    EXPECT_EQ(loader.importedMeshCount, 14);
    // No bones: a one-bone "Root" skeleton weighting every vertex fully.
    ASSERT_NE(first->skeleton, nullptr);
    EXPECT_STREQ(first->skeleton->rootBone->name, "Root");
    EXPECT_EQ(first->skeleton->rootBone->countDescendants(), 0);
    EXPECT_EQ(first->meshes[0]->vertexWeights.size(), first->meshes[0]->positions.size());
    EXPECT_EQ(first->animationState, nullptr);
    delete first;
    delete second;
}

TEST_F(ModelLoading, MaterialsTexturesAndScale) {
    GModelLayout* full = loader.loadModel(fixture("seven_meshes.dae"), 1.0f, 0);
    GModelLayout* small = loader.loadModel(fixture("seven_meshes.dae"), 0.2f, 0);
    ASSERT_NE(full, nullptr);
    const GAnimatedMesh& textured = *full->meshes[3];
    ASSERT_EQ(textured.materials.size(), 3u);  // every mesh carries every material
    EXPECT_EQ(textured.materialIndex, 2) << "a mesh is lit with the material its faces and textures come from";
    EXPECT_EQ(textured.faces[0].materialIndex, 2);
    EXPECT_STREQ(textured.materials[2].name, "m2_blue");
    EXPECT_STREQ(textured.materials[2].diffuseTextureName, "pattern.tga");
    EXPECT_GT(textured.colorMap, 0);
    EXPECT_EQ(textured.bumpMap, -1);
    EXPECT_EQ(textured.reflectionMap, -1);
    EXPECT_STREQ(textured.materials[2].ambientTextureName, "");
    EXPECT_EQ(full->meshes[0]->colorMap, -1);
    EXPECT_EQ(textured.materials[0].shininess, 0.5f);
    EXPECT_EQ(textured.materials[0].diffuse[0], 1.0f);
    // Scale 0.2 scales positions only; 1.0 leaves them as imported.
    for (size_t v = 0; v < full->meshes[1]->positions.size(); ++v) {
        EXPECT_FLOAT_EQ(small->meshes[1]->positions[v].x, 0.2f * full->meshes[1]->positions[v].x);
        EXPECT_EQ(small->meshes[1]->normals[v].z, full->meshes[1]->normals[v].z);
    }
    EXPECT_EQ(full->meshes[1]->positions[1].x, 3.0f);
    // Texture coordinates arrive with v flipped.
    EXPECT_EQ(full->meshes[0]->texCoords[0].v, 1.0f);
    delete full;
    delete small;
}

TEST_F(ModelLoading, SkinnedTreeBonesWeightsAndBindPose) {
    GModelLayout* layout = loader.loadModel(fixture("skinned_tree.x"), 1.0f, 0);
    ASSERT_NE(layout, nullptr);
    GBone* root = layout->skeleton->rootBone;
    ASSERT_EQ(root->countDescendants(), 3);
    struct Expect {
        int index, parent;
        const char* name;
        float jx, jy;
    };
    for (const Expect& e : {Expect{0, -1, "Root", 1, 0}, Expect{1, 0, "A", 1, 2}, Expect{2, 1, "A1", 1, 2},
                            Expect{3, 0, "B", 1, 0}}) {
        GBone* bone = root->findBone(e.index);
        ASSERT_NE(bone, nullptr) << e.name;
        EXPECT_STREQ(bone->name, e.name);
        EXPECT_EQ(bone->parentIndex, e.parent);
        EXPECT_NEAR(bone->jointPosition.x, e.jx, 1e-6f);
        EXPECT_NEAR(bone->jointPosition.y, e.jy, 1e-6f);
        EXPECT_EQ(bone->jointPosition.w, 1.0f);
    }
    const GAnimatedMesh& quad = *layout->meshes[0];
    ASSERT_EQ(quad.vertexWeights.size(), 4u);
    for (const GVertexWeight& w : quad.vertexWeights) {
        ASSERT_EQ(w.weights.size(), 2u);
        EXPECT_FLOAT_EQ(w.weights[0] + w.weights[1], 1.0f);  // 0.3 and 0.3 normalised
        EXPECT_FLOAT_EQ(w.weights[0], 0.5f);
    }
    // Offsets that undo the bind pose leave the vertices in place.
    float minX = 1e9f, maxX = -1e9f;
    for (const GVec4f& p : quad.positions) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    }
    EXPECT_NEAR(minX, 0.5f, 1e-5f);
    EXPECT_NEAR(maxX, 1.5f, 1e-5f);
    // No ambient colour in an .x material: 0 with alpha 0.
    EXPECT_EQ(quad.materials[0].ambient[0], 0.0f);
    EXPECT_EQ(quad.materials[0].ambientAlpha, 0.0f);

    // Hit boxes: each vertex counts for its strongest bone, the first listed on a
    // tie (A1 here, for all four); bones without vertices get none.
    const int strongest = quad.vertexWeights[0].boneIndices[0];
    for (int index = 0; index < 4; ++index) {
        GBone* bone = root->findBone(index);
        SCOPED_TRACE(bone->name);
        if (index != strongest) {
            EXPECT_EQ(bone->hitBox, nullptr);
            continue;
        }
        ASSERT_NE(bone->hitBox, nullptr);
        EXPECT_STREQ(bone->name, "A1");
        EXPECT_NEAR(bone->hitBox->localMin.x, 0.5f, 1e-5f);
        EXPECT_NEAR(bone->hitBox->localMax.x, 1.5f, 1e-5f);
        EXPECT_NEAR(bone->hitBox->localMin.y, 1.5f, 1e-5f);
        EXPECT_NEAR(bone->hitBox->localMax.y, 2.5f, 1e-5f);
        // Turning the bone carries the box along: its transformed corners follow globalTransform.
        bone->angles = GVec4f(0, 0, 1.5707964f, 0);
        root->updateTransforms(nullptr);
        const GVec4f movedMin = bone->globalTransform * bone->hitBox->localMin;
        EXPECT_NEAR(bone->hitBox->transformedMin.x, movedMin.x, 1e-5f);
        EXPECT_NEAR(bone->hitBox->transformedMin.y, movedMin.y, 1e-5f);
        EXPECT_GT(std::abs(movedMin.y - bone->hitBox->localMin.y), 0.5f);  // a quarter turn about the joint
    }
    delete layout;
}

TEST_F(ModelLoading, UnreadableFileIsReported) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(loader.loadModel("no/such/model.dae", 1.0f, 0), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Model no/such/model.dae couldn't be read\n");
    EXPECT_EQ(loader.importedMeshCount, 0);
}

TEST_F(ModelLoading, UsemtlTextureRules) {
    TempDir dir;
    writeTga(dir.path("first.tga"), Image(2, 2));
    writeTga(dir.path("second.tga"), Image(2, 2));
    dir.write("two.mtl", "newmtl one\nmap_Kd " + dir.path("first.tga") + "\nnewmtl two\nmap_Kd " + dir.path("second.tga") + "\n");
    const std::string obj = dir.write("two.obj", "mtllib " + dir.path("two.mtl") +
                                                     "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl one\nf 1 2 3\nusemtl two\nf 1 2 3\n");
    GMesh* mesh = loader.loadObjMesh(obj);
    ASSERT_NE(mesh, nullptr);
    const int first = GTextureCache::instance()->loadTexture(dir.path("first.tga"), 6);
    EXPECT_EQ(mesh->colorMap, first);  // the first material that supplies a texture wins
    EXPECT_EQ(mesh->faces[0].materialIndex, findMaterial("one", mesh));
    EXPECT_EQ(mesh->faces[1].materialIndex, findMaterial("two", mesh));
    EXPECT_EQ(mesh->materialIndex, findMaterial("two", mesh));
    delete mesh;
}

// tests/data/sparse_keys.x: four nodes, two channels (one for the last node),
// sparse keys at uneven times, a root key that is the node's bind position.
TEST_F(ModelLoading, SparseKeysFromAFileAreFilledByTimeAndEveryAnimatedNodeMoves) {
    GModelLayout* layout = loader.loadModel(fixture("sparse_keys.x"), 1.0f, 1);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->keyframes.size(), 3u);  // ticks 0, 40, 10 in first-seen order
    const auto& k = layout->keyframes;
    for (const GKeyframe& frame : k) {
        ASSERT_EQ(frame.bones.size(), 4u);  // a slot per node, not per channel
        EXPECT_EQ(frame.bones[0], -1);      // Root and A have no channel
        EXPECT_EQ(frame.bones[1], 1);
        EXPECT_EQ(frame.bones[2], -1);
        EXPECT_EQ(frame.bones[3], 3);       // B animates though its index is past the channel count
    }
    // The file's turns about z, in degrees (the .x reader hands them out inverted,
    // which the skeleton's convention inverts back).
    EXPECT_NEAR(k[0].boneAngles[3].z, 0.0f, 1e-3f);
    EXPECT_NEAR(k[2].boneAngles[3].z, 20.0f, 1e-3f);
    EXPECT_NEAR(k[1].boneAngles[3].z, 20.0f, 1e-3f);
    // middle has no key at tick 10: a quarter of the way from 0 to 40 degrees.
    EXPECT_NEAR(k[2].boneAngles[1].z, 10.0f, 1e-3f);
    // Its position keys are where it stands: 5 (its bind height) and 7. The
    // skeleton moves by the difference, filled by time at tick 10.
    EXPECT_NEAR(k[0].rootPosition.y, 0.0f, 1e-5f);
    EXPECT_NEAR(k[1].rootPosition.y, 2.0f, 1e-5f);
    EXPECT_NEAR(k[2].rootPosition.y, 0.5f, 1e-5f);
    ASSERT_EQ(layout->animations[0].steps.size(), 2u);
    EXPECT_FLOAT_EQ(layout->animations[0].steps[0].duration, 1.0f);
    EXPECT_FLOAT_EQ(layout->animations[0].steps[1].duration, 3.0f);
    delete layout;
}

TEST_F(ModelLoading, DemoModelsLoadWithTheirStructure) {
    // The build folder holds the generated Data tree.
    ASSERT_TRUE(std::filesystem::exists("Data/Models/castle/castle_tex_f.DAE"));
    GModelLayout* castle = loader.loadModel("Data/Models/castle/castle_tex_f.DAE", 1.0f, 0);
    ASSERT_NE(castle, nullptr);
    EXPECT_EQ(castle->meshes.size(), 11u);
    EXPECT_FALSE(castle->meshes[5]->isVisible());
    EXPECT_EQ(castle->animationState, nullptr);
    // The walls' COLLADA <bump> reaches the relief slot (Assimp files it under normal maps).
    const GAnimatedMesh& walls = *castle->meshes[4];
    EXPECT_TRUE(std::any_of(walls.materials.begin(), walls.materials.end(), [](const GMaterial& m) {
        return std::string(m.bumpTextureName) == "Data/Models/castle/stone_height.tga";
    }));
    EXPECT_EQ(walls.bumpMap, GTextureCache::instance()->loadTexture("Data/Models/castle/stone_height.tga", READ_BUILD_MIPMAPS));
    EXPECT_GT(walls.bumpMap, 0);
    // Each mesh is lit with its own material: the grass, the cobbles, the stone, the roofs and the wood.
    struct Lit {
        size_t mesh;
        const char* material;
    } lit[] = {{.mesh = 0, .material = "water"}, {.mesh = 2, .material = "grass"}, {.mesh = 3, .material = "cobbles"},
               {.mesh = 4, .material = "stone"}, {.mesh = 8, .material = "roof"},   {.mesh = 9, .material = "wood"}};
    for (const Lit& l : lit) {
        const GAnimatedMesh& mesh = *castle->meshes[l.mesh];
        ASSERT_LT(static_cast<size_t>(mesh.materialIndex), mesh.materials.size()) << l.mesh;
        EXPECT_STREQ(mesh.materials[static_cast<size_t>(mesh.materialIndex)].name, l.material) << l.mesh;
    }
    GModelLayout* dwarf = loader.loadModel("Data/Models/Characters/Dwarf.x", 0.2f, 1);
    ASSERT_NE(dwarf, nullptr);
    EXPECT_EQ(dwarf->meshes.size(), 8u);
    EXPECT_EQ(dwarf->skeleton->rootBone->countDescendants() + 1, 20);  // one bone per node
    ASSERT_NE(dwarf->animationState, nullptr);
    ASSERT_FALSE(dwarf->animations.empty());
    EXPECT_STREQ(dwarf->animations[0].name, "base");
    EXPECT_EQ(dwarf->animations[0].steps.size(), 11u);
    for (const GAnimatedMesh* mesh : dwarf->meshes) {
        EXPECT_GT(mesh->colorMap, 0);
        for (const GVertexWeight& w : mesh->vertexWeights) EXPECT_LE(w.weights.size(), 4u);
    }
    // Scaled by 0.2: the dwarf is about 17 units tall and stands on y = 0.
    GBoundingBox* box = dwarf->getBoundingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->localMin.y, 0.0f, 0.5f);
    EXPECT_NEAR(box->localMax.y - box->localMin.y, 17.5f, 1.5f);
    // Hit boxes for the bones that move vertices, each inside the whole figure.
    int withBoxes = 0;
    for (int index = 0; index < 20; ++index) {
        const GBone* bone = dwarf->skeleton->rootBone->findBone(index);
        if (bone == nullptr || bone->hitBox == nullptr) continue;
        ++withBoxes;
        SCOPED_TRACE(bone->name);
        for (const GVec4f& corner : {bone->hitBox->localMin, bone->hitBox->localMax}) {
            EXPECT_GE(corner.y, box->localMin.y - 0.01f);
            EXPECT_LE(corner.y, box->localMax.y + 0.01f);
            EXPECT_GE(corner.x, box->localMin.x - 0.01f);
            EXPECT_LE(corner.x, box->localMax.x + 0.01f);
        }
    }
    EXPECT_GE(withBoxes, 10);
    delete castle;
    delete dwarf;
}
