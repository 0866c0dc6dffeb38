// The generated Data folder and camera.dat, read back by the real readers.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

#include "CameraPath.h"
#include "content/generated_content.h"
#include "Castle.h"
#include "Dwarf.h"
#include "Generate.h"
#include "TgaWriter.h"
#include "math/GMatrix16.h"
#include "platform/ImageReader.h"
#include "platform/LevelFile.h"

namespace fs = std::filesystem;

namespace {

// Every import here passes this one flag set through Imported, so what the tests state about mesh
// order, node names and triangle meshes holds for this post-processing and may change with the
// flags.
constexpr unsigned IMPORT_FLAGS = 0x79ACB;  // what the model loader asks for

// Binary mode keeps the bytes as they are on disk, which the fixed header offsets read from TGA
// and WAV files depend on. A file that can't be opened gives an empty string, not an error, so a
// caller notices it through a failed comparison or size check.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The generated tree, made once for all tests.
class GeneratedContent : public ::testing::Environment {
public:
    // The process id in the folder name keeps test runs that overlap in time out of each other's
    // trees. root is set before generating because every test finds its files through it, and
    // TearDown deletes the whole folder, so nothing kept there outlasts the run.
    void SetUp() override {
        root = fs::temp_directory_path() / ("moatlight-content-" + std::to_string(::getpid()));
        generateDemoContent(root.string());
    }
    void TearDown() override { fs::remove_all(root); }
    static fs::path root;
};
// Empty until SetUp has run, so a path may be built from it in a test's body but not in a static
// initialiser.
fs::path GeneratedContent::root;

const fs::path& root() { return GeneratedContent::root; }

}  // namespace

// These two stand outside the unnamed namespace to get external linkage: other test sources can
// then read the same generated tree instead of making their own.
const fs::path& generatedContentRoot() { return root(); }
std::string readGeneratedFile(const fs::path& path) { return readFile(path); }

namespace {

// Owns the imported scene and releases it when it goes out of scope, so meshes, nodes and
// materials taken from it are valid only as long as this object lives. scene is null when the
// import fails, which is why the tests assert on it before using it.
struct Imported {
    explicit Imported(const fs::path& path) : scene(aiImportFile(path.string().c_str(), IMPORT_FLAGS)) {}
    ~Imported() { aiReleaseImport(scene); }
    const aiScene* scene;
};

// Collects depth first with the parent before its children: entry 0 is the root and entry 1 the
// root's first child. The dwarf test relies on that order when it looks at names[1].
void collectNames(const aiNode* node, std::vector<std::string>& names) {
    names.push_back(node->mName.C_Str());
    for (unsigned i = 0; i < node->mNumChildren; ++i) collectNames(node->mChildren[i], names);
}

// Asks each material for the first texture of each type from 1 to 12. A type the material lacks
// returns something other than success and is passed over, so a material without textures passes.
// Paths are looked up from the generated root, not from the model's folder, as with
// "Data/Models/castle/stone_height.tga".
void expectTexturesExist(const aiScene* scene) {
    for (unsigned m = 0; m < scene->mNumMaterials; ++m) {
        for (int type = 1; type <= 12; ++type) {
            aiString path;
            if (aiGetMaterialTexture(scene->mMaterials[m], static_cast<aiTextureType>(type), 0, &path, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr) == AI_SUCCESS) {
                EXPECT_TRUE(fs::exists(root() / path.C_Str())) << path.C_Str();
            }
        }
    }
}

}  // namespace

TEST(Content, CastleImportsWithWatersFirstAndTheHullSixth) {
    Imported castle(root() / "Data/Models/castle/castle_tex_f.DAE");
    ASSERT_NE(castle.scene, nullptr) << aiGetErrorString();
    const aiScene* s = castle.scene;
    // An assertion, not an expectation: meshes up to index 5 are read right below, and going on
    // with fewer would read past the array.
    ASSERT_GE(s->mNumMeshes, 6u);
    EXPECT_STREQ(s->mMeshes[0]->mName.C_Str(), "moat_water-mesh");
    EXPECT_STREQ(s->mMeshes[1]->mName.C_Str(), "pool_water-mesh");
    EXPECT_STREQ(s->mMeshes[5]->mName.C_Str(), "keep_hull-mesh");
    for (unsigned i = 0; i < s->mNumMeshes; ++i) {
        // mPrimitiveTypes is a bit mask, so equality, unlike a test of the triangle bit, also
        // rules out a mesh that mixes triangles with points or lines.
        EXPECT_EQ(s->mMeshes[i]->mPrimitiveTypes, static_cast<unsigned>(aiPrimitiveType_TRIANGLE)) << i;
        EXPECT_TRUE(s->mMeshes[i]->HasNormals()) << i;
        EXPECT_TRUE(s->mMeshes[i]->HasTextureCoords(0)) << i;
        EXPECT_EQ(s->mMeshes[i]->mNumBones, 0u) << i;
    }
    // Both waters are flat grids: the moat below the ground, the pool below its rim.
    auto flatAt = [&](unsigned mesh) {
        // Compares each height with that of vertex 0 exactly, without a tolerance, and then
        // returns that height, so one call checks both the flatness and the level.
        const aiMesh* m = s->mMeshes[mesh];
        for (unsigned v = 1; v < m->mNumVertices; ++v) EXPECT_EQ(m->mVertices[v].y, m->mVertices[0].y);
        return m->mVertices[0].y;
    };
    EXPECT_FLOAT_EQ(flatAt(0), castle::MOAT_WATER_Y);
    EXPECT_FLOAT_EQ(flatAt(1), castle::POOL_WATER_Y);
    EXPECT_LT(castle::MOAT_WATER_Y, castle::GROUND_Y);
    // A plain rectangle would be just as flat. The vertex count is what tells a grid from it.
    EXPECT_GT(s->mMeshes[0]->mNumVertices, 100u);
    expectTexturesExist(s);
}

TEST(Content, CourtyardCoversEveryCharacterPlaceAtGroundLevel) {
    Imported castle(root() / "Data/Models/castle/castle_tex_f.DAE");
    ASSERT_NE(castle.scene, nullptr);
    const aiMesh* courtyard = castle.scene->mMeshes[3];
    ASSERT_STREQ(courtyard->mName.C_Str(), "courtyard-mesh");
    // The bounds start inside out, the minimum at a huge value and the maximum at a hugely
    // negative one, so the first vertex replaces both.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (unsigned v = 0; v < courtyard->mNumVertices; ++v) {
        EXPECT_FLOAT_EQ(courtyard->mVertices[v].y, -148.0f);
        minX = std::min(minX, courtyard->mVertices[v].x);
        maxX = std::max(maxX, courtyard->mVertices[v].x);
        minZ = std::min(minZ, courtyard->mVertices[v].z);
        maxZ = std::max(maxZ, courtyard->mVertices[v].z);
    }
    // The limits are the range of character places widened by 10 units on each side: x -70..110
    // becomes -80..120 and z -175..215 becomes -185..225. Moving a character's place outwards
    // means moving these too.
    EXPECT_LE(minX, -80.0f);
    EXPECT_GE(maxX, 120.0f);
    EXPECT_LE(minZ, -185.0f);
    EXPECT_GE(maxZ, 225.0f);
    // The pool keeps clear of every place a character stands (x -70..110, z -175..215).
    const float poolNear = castle::POOL_X - castle::POOL_RADIUS - 4.0f;
    // The pool's near side, taken 4 units further out than its water radius, has to lie beyond x =
    // 120, which leaves at least 10 units to the outermost place at 110.
    EXPECT_GT(poolNear, 110.0f + 10.0f);
}

TEST(Content, StoneHeightMapArrivesOnlyAsTheNormalsSlot) {
    // COLLADA has no construct that this importer delivers as a height texture
    // (type 5): <bump> arrives as normals (type 6). The file carries it there.
    Imported castle(root() / "Data/Models/castle/castle_tex_f.DAE");
    ASSERT_NE(castle.scene, nullptr);
    bool found = false;
    for (unsigned m = 0; m < castle.scene->mNumMaterials; ++m) {
        aiString path;
        if (aiGetMaterialTexture(castle.scene->mMaterials[m], aiTextureType_NORMALS, 0, &path, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr) == AI_SUCCESS) {
            // Any material that has a normals texture must name this one file, so a second normal
            // map in the castle would fail here. The found flag keeps the test from passing when
            // no material has one at all.
            EXPECT_STREQ(path.C_Str(), "Data/Models/castle/stone_height.tga");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST(Content, DwarfSkeletonWeightsAndMaterials) {
    Imported character(root() / "Data/Models/Characters/Dwarf.x");
    ASSERT_NE(character.scene, nullptr) << aiGetErrorString();
    const aiScene* s = character.scene;
    std::vector<std::string> names;
    collectNames(s->mRootNode, names);
    ASSERT_GE(names.size(), 2u);
    // The root's first child has to be the hip joint "middle", so a node placed before it in the
    // file breaks this even if all the bones are still there.
    EXPECT_EQ(names[1], "middle");
    for (const char* bone : {"spine", "chest", "neck", "head", "l_hand", "r_hand", "l_foot", "r_foot"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), bone), names.end()) << bone;
    }
    float minY = 1e9f, maxY = -1e9f, beardZ = 0;
    unsigned beardVertices = 0;
    for (unsigned mi = 0; mi < s->mNumMeshes; ++mi) {
        const aiMesh* m = s->mMeshes[mi];
        ASSERT_GT(m->mNumBones, 0u);
        // Degenerate triangles would come back as separate point or line meshes.
        EXPECT_EQ(m->mPrimitiveTypes, static_cast<unsigned>(aiPrimitiveType_TRIANGLE)) << mi;
        // The importer stores weights by bone, each with the vertex it acts on, so the total and
        // the number of influences per vertex have to be gathered over all bones of the mesh
        // before they can be judged.
        std::vector<float> sum(m->mNumVertices, 0.0f);
        std::vector<int> count(m->mNumVertices, 0);
        for (unsigned b = 0; b < m->mNumBones; ++b) {
            for (unsigned w = 0; w < m->mBones[b]->mNumWeights; ++w) {
                sum[m->mBones[b]->mWeights[w].mVertexId] += m->mBones[b]->mWeights[w].mWeight;
                ++count[m->mBones[b]->mWeights[w].mVertexId];
            }
        }
        for (unsigned v = 0; v < m->mNumVertices; ++v) {
            // A vertex with no bone would not follow the skeleton, and four influences is the most
            // allowed. The weights have to add up to 1, since a blend of bone matrices with
            // another total scales the vertex as well as moving it.
            EXPECT_GE(count[v], 1);
            EXPECT_LE(count[v], 4);
            EXPECT_NEAR(sum[v], 1.0f, 1e-4f);
            minY = std::min(minY, m->mVertices[v].y);
            maxY = std::max(maxY, m->mVertices[v].y);
        }
        aiString name;
        // The key and the two zeros are what assimp's AI_MATKEY_NAME macro stands for, written
        // out.
        aiGetMaterialString(s->mMaterials[m->mMaterialIndex], "?mat.name", 0, 0, &name);
        if (std::string(name.C_Str()) == "beard") {
            for (unsigned v = 0; v < m->mNumVertices; ++v) beardZ += m->mVertices[v].z;
            beardVertices += m->mNumVertices;
        }
    }
    // Stands on y = 0, 80 to 90 units tall, the beard in front (+z).
    EXPECT_NEAR(minY, 0.0f, 1.5f);
    EXPECT_GE(maxY - minY, 80.0f);
    EXPECT_LE(maxY - minY, 95.0f);
    // Without this a renamed beard material would leave the count at zero and the mean below would
    // divide by it.
    ASSERT_GT(beardVertices, 0u);
    // The mean z over all beard vertices shows which way the figure faces: a model mirrored in z
    // would give a value below -4 instead of above 4.
    EXPECT_GT(beardZ / static_cast<float>(beardVertices), 4.0f);
    expectTexturesExist(s);
}

TEST(Content, DwarfBindPoseHasPlainTranslations) {
    Imported character(root() / "Data/Models/Characters/Dwarf.x");
    ASSERT_NE(character.scene, nullptr);
    const aiNode* middle = character.scene->mRootNode->FindNode("middle");
    ASSERT_NE(middle, nullptr);
    const aiMatrix4x4& t = middle->mTransformation;
    // assimp keeps the translation in the fourth column, so a4, b4 and c4 are x, y and z.
    EXPECT_FLOAT_EQ(t.a4, 0.0f);
    EXPECT_FLOAT_EQ(t.b4, 38.0f);
    EXPECT_FLOAT_EQ(t.c4, 0.0f);
    // In a rotation matrix ones on the diagonal leave room for nothing but the identity, so the
    // joint carries a translation alone.
    EXPECT_TRUE(t.a1 == 1.0f && t.b2 == 1.0f && t.c3 == 1.0f && t.a2 == 0.0f && t.a3 == 0.0f && t.b3 == 0.0f);
    const aiNode* hand = character.scene->mRootNode->FindNode("l_hand");
    ASSERT_NE(hand, nullptr);
    // The hip's z is 0 and would look the same with its sign turned round. The hand's z of 1 would
    // come back as -1.
    EXPECT_FLOAT_EQ(hand->mTransformation.c4, 1.0f);  // z survives the left-handed round trip
}

TEST(Content, DwarfKeysRebuildTheIntendedJointRotations) {
    Imported character(root() / "Data/Models/Characters/Dwarf.x");
    ASSERT_NE(character.scene, nullptr);
    ASSERT_GE(character.scene->mNumAnimations, 1u);
    const aiAnimation* anim = character.scene->mAnimations[0];
    // The expected values come from the same skeleton and dance tables that the generator offers,
    // so a change to the dance needs no change here. The angles of a pose are indexed by the
    // bone's place in skeleton().
    const auto& bones = dwarf::skeleton();
    const auto poses = dwarf::dance();
    ASSERT_EQ(anim->mNumChannels, bones.size());
    std::set<double> times;
    for (unsigned c = 0; c < anim->mNumChannels; ++c) {
        const aiNodeAnim* ch = anim->mChannels[c];
        // Channels are matched to bones by name because the importer's channel order need not be
        // the skeleton's. The index b found here then picks the bone's angles out of each pose.
        const auto bone = std::find_if(bones.begin(), bones.end(), [&](const dwarf::Bone& b) { return b.name == ch->mNodeName.C_Str(); });
        ASSERT_NE(bone, bones.end()) << ch->mNodeName.C_Str();
        const size_t b = static_cast<size_t>(bone - bones.begin());
        // The importer may drop keys it finds redundant. The loop below pairs key k with pose k,
        // so a single missing key would shift every later comparison.
        ASSERT_EQ(ch->mNumRotationKeys, poses.size()) << bone->name << ": keys must not collapse";
        for (unsigned k = 0; k < ch->mNumRotationKeys; ++k) {
            SCOPED_TRACE(bone->name + " key " + std::to_string(k));
            // A set, so the same tick in several channels counts once. Its first and last entries
            // later give the length of the loop.
            times.insert(ch->mRotationKeys[k].mTime);
            EXPECT_EQ(ch->mRotationKeys[k].mTime, poses[k].tick);
            // The loader's path: quaternion -> matrix in storage order -> Euler degrees.
            const aiMatrix3x3 r = ch->mRotationKeys[k].mValue.GetMatrix();
            GMatrix16 m;
            m.m[0] = r.a1; m.m[1] = r.a2; m.m[2] = r.a3;
            m.m[4] = r.b1; m.m[5] = r.b2; m.m[6] = r.b3;
            m.m[8] = r.c1; m.m[9] = r.c2; m.m[10] = r.c3;
            m.m[15] = 1;
            const GVec4f e = m.toEulerDegrees();
            // Playback: rotationX(x) * rotationY(y) * rotationZ(z) with the angles in radians.
            const float k2r = 0.0174532924f;
            const GMatrix16 played = GMatrix16::rotationX(e.x * k2r) * GMatrix16::rotationY(e.y * k2r) * GMatrix16::rotationZ(e.z * k2r);
            // What the dance means: standard right-handed rotations about X, then Y, then Z.
            const dwarf::JointAngles& want = poses[k].angles[b];
            const glm::mat4 intended = glm::eulerAngleXYZ(glm::radians(want.x), glm::radians(want.y), glm::radians(want.z));
            // Whole matrices are compared, not the angles, since different Euler triples can
            // describe the same rotation. GMatrix16 is read here row by row and GLM is indexed
            // column first, hence 4 * row + col against [col][row].
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col) EXPECT_NEAR(played.m[4 * row + col], intended[col][row], 2e-3f);
        }
        if (bone->name == "middle") {
            // A position key is where the node stands: its bind translation plus the dance's offset.
            const float bindY = bone->joint.y - dwarf::skeleton()[static_cast<size_t>(bone->parent)].joint.y;
            ASSERT_EQ(ch->mNumPositionKeys, poses.size());
            for (unsigned k = 0; k < ch->mNumPositionKeys; ++k) {
                EXPECT_NEAR(ch->mPositionKeys[k].mValue.y, bindY + poses[k].hipOffset.y, 1e-4f);
                EXPECT_NEAR(ch->mPositionKeys[k].mValue.z, poses[k].hipOffset.z, 1e-4f);
            }
        }
    }
    EXPECT_GE(times.size(), 2u);
    // A lively loop of 2 to 4 seconds: a step lasts a tenth of its tick difference.
    const double seconds = (*times.rbegin() - *times.begin()) * 0.1;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);
}

TEST(Content, EveryTextureDecodes) {
    size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root() / "Data")) {
        if (entry.path().extension() != ".tga") continue;
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(entry.path().string().c_str(), &w, &h, &n, 0);
        EXPECT_NE(pixels, nullptr) << entry.path() << ": " << stbi_failure_reason();
        EXPECT_GT(w, 0);
        // A power of two has a single bit set, and taking one less clears it: 256 & 255 is 0,
        // while 300 & 299 is 296.
        EXPECT_EQ(w & (w - 1), 0) << entry.path() << " width is a power of two";
        EXPECT_EQ(h & (h - 1), 0) << entry.path() << " height is a power of two";
        stbi_image_free(pixels);
        ++count;
    }
    // The loop passes over an empty folder without complaint. This minimum makes missing textures
    // a failure.
    EXPECT_GE(count, 20u);
    for (const char* face : {"up", "down", "south", "west", "north", "east"}) {
        const std::string image = (root() / "Data" / (std::string("alpine_") + face + ".tga")).string();
        EXPECT_TRUE(fs::exists(image)) << face;
        // Each face comes with its mipmap chain, made from the face as the sky reads it.
        LevelFile levels;
        std::string why;
        // Any result but Yes fails, and the text in why is printed with the name of the face.
        EXPECT_EQ(levels.open(levelFileFor(image), image, READ_BUILD_MIPMAPS, why), LevelFile::Opened::Yes)
            << face << ": " << why;
    }
}

TEST(Content, TgaWriterVariantsDecodeToTheSamePixels) {
    // Each part of the pattern shows one kind of mistake. Green rises by a quarter per row and
    // shows a vertical flip, red fills the left half and shows mirroring or swapped channels, and
    // alpha is 0 in the last column. Equal neighbours in a row also give the run-length encoder
    // both runs and a single pixel to write.
    Image image(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) image.at(x, y) = Color{x < 4 ? 1.0f : 0.0f, static_cast<float>(y) * 0.25f, 0.5f, x == 7 ? 0.0f : 1.0f};
    // expectedType is the image type in byte 2 of the TGA header: 2 for plain true colour and 10
    // for run-length encoded true colour.
    struct Case {
        TgaOptions options;
        int expectedType;
    };
    const Case cases[] = {{{24, TgaOrigin::BottomLeft, false}, 2}, {{24, TgaOrigin::TopLeft, false}, 2},
                          {{32, TgaOrigin::BottomLeft, true}, 10}, {{32, TgaOrigin::TopLeft, true}, 10},
                          {{24, TgaOrigin::TopLeft, true}, 10}};
    // Its own scratch file: the generated tree stays as the generator made it.
    const fs::path file = fs::temp_directory_path() / ("moatlight-variant-" + std::to_string(::getpid()) + ".tga");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.options.bitsPerPixel) + (c.options.origin == TgaOrigin::TopLeft ? " top" : " bottom"));
        writeTga(file.string(), image, c.options);
        const std::string bytes = readFile(file);
        EXPECT_EQ(bytes[2], c.expectedType);
        // Bit 5 of the descriptor in byte 17 is set when the first stored row is the top one. A
        // decoder needs it to turn both origins into the same picture.
        EXPECT_EQ((bytes[17] & 0x20) != 0, c.options.origin == TgaOrigin::TopLeft);
        int w = 0, h = 0, n = 0;
        // Four channels are requested whatever the file holds, so the result lines up byte for
        // byte with rgba8().
        unsigned char* p = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        ASSERT_NE(p, nullptr);
        const std::vector<std::uint8_t> want = image.rgba8();
        for (size_t i = 0; i < want.size(); ++i) {
            // Every fourth byte is alpha. A 24-bit file stores none and the decoder fills in 255,
            // which differs from the source in the last column, where alpha is 0.
            if (i % 4 == 3 && c.options.bitsPerPixel == 24) {
                EXPECT_EQ(p[i], 255);
            } else {
                EXPECT_EQ(p[i], want[i]) << "byte " << i;
            }
        }
        stbi_image_free(p);
    }
    fs::remove(file);
}

TEST(Content, SkyBoxObjListsTwelveTrianglesFaceByFace) {
    std::ifstream obj(root() / "Data/skybox.obj");
    ASSERT_TRUE(obj);
    int positions = 0, uvs = 0, faces = 0;
    bool library = false;
    std::string line;
    std::vector<std::array<float, 3>> points;
    while (std::getline(obj, line)) {
        // The space belongs to the prefix: it keeps "vt " and "vn " lines from being taken for
        // positions.
        if (line.rfind("v ", 0) == 0) {
            std::array<float, 3> p{};
            std::sscanf(line.c_str(), "v %f %f %f", &p[0], &p[1], &p[2]);
            points.push_back(p);
            ++positions;
        }
        if (line.rfind("vt ", 0) == 0) ++uvs;
        // Dropping the 7 characters of "mtllib " leaves the library's name, which is looked up
        // from the generated root and not from the folder of the OBJ.
        if (line.rfind("mtllib ", 0) == 0) library = fs::exists(root() / line.substr(7));
        if (line.rfind("f ", 0) == 0) {
            ++faces;
            int corners = 0;
            std::istringstream words(line.substr(2));
            std::string word;
            while (words >> word) ++corners;
            EXPECT_EQ(corners, 3) << line;
        }
    }
    // Six faces of two triangles make 12. The 24 positions are four corners for each face, where a
    // cube with shared corners would have 8.
    EXPECT_EQ(faces, 12);
    EXPECT_EQ(positions, 24);
    EXPECT_EQ(uvs, 24);
    EXPECT_TRUE(library);
    // Face 0 is the top (y = +half), face 1 the bottom.
    for (int i = 0; i < 4; ++i) EXPECT_GT(points[static_cast<size_t>(i)][1], 0.0f);
    for (int i = 4; i < 8; ++i) EXPECT_LT(points[static_cast<size_t>(i)][1], 0.0f);
    // Inside the camera's near and far planes from every direction.
    for (const auto& p : points) {
        const float d = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        EXPECT_GT(d, 10.0f);
        EXPECT_LT(d, 2500.0f);
    }
}

// The six sky images meet without a seam: at every edge of the cube as the sky
// box's OBJ places them, the last texels of the two faces show neighbouring
// directions of one panorama, so they differ no more than neighbouring texels.
TEST(Content, SkyFacesMatchAcrossEveryEdge) {
    std::ifstream obj(root() / "Data/skybox.obj");
    ASSERT_TRUE(obj);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<int> corners;  // position index of each corner, face by face (two triangles each)
    std::vector<int> uvCorners;
    std::string line;
    while (std::getline(obj, line)) {
        glm::vec3 p{};
        glm::vec2 t{};
        int a[3], b[3], c[3];
        // All three patterns are tried on every line and the number of values read decides. On a
        // "vt" line the first one fails at the t, as no number can start there.
        if (std::sscanf(line.c_str(), "v %f %f %f", &p.x, &p.y, &p.z) == 3) positions.push_back(p);
        if (std::sscanf(line.c_str(), "vt %f %f", &t.x, &t.y) == 2) uvs.push_back(t);
        // The normal's index is read but not stored, and sscanf doesn't count it, so a full
        // triangle gives 6 and not 9.
        if (std::sscanf(line.c_str(), "f %d/%d/%*d %d/%d/%*d %d/%d/%*d", &a[0], &a[1], &b[0], &b[1], &c[0], &c[1]) == 6) {
            for (const int* k : {a, b, c}) {
                // OBJ indices count from 1, the vectors from 0.
                corners.push_back(k[0] - 1);
                uvCorners.push_back(k[1] - 1);
            }
        }
    }
    // 6 faces of 2 triangles with 3 corners each. The corners of face f therefore start at 6 * f,
    // which the loop over the faces builds on.
    ASSERT_EQ(corners.size(), 36u);

    // Each face as an affine map between its texture square and its square in space.
    struct Face {
        // alongU and alongV are full edges of the square, not unit vectors, so u and v from 0 to 1
        // span the whole face.
        glm::vec3 origin, alongU, alongV;  // the position at uv (0, 0) and per unit of u and v
        std::vector<unsigned char> rgb;
        int size = 0;
        glm::vec3 at(glm::vec2 uv) const { return origin + alongU * uv.x + alongV * uv.y; }
        // The reverse of at(): projects the point onto each edge and divides by the edge's squared
        // length. With an edge 200 long, a point 50 along it gives 50 * 200 / 40000 = 0.25. This
        // holds because the two edges are perpendicular. A point off the plane is dropped onto it,
        // so callers check the plane themselves.
        glm::vec2 uvOf(glm::vec3 p) const {
            const glm::vec3 d = p - origin;
            return {glm::dot(d, alongU) / glm::dot(alongU, alongU), glm::dot(d, alongV) / glm::dot(alongV, alongV)};
        }
        glm::ivec3 texel(glm::vec2 uv) const {  // nearest texel; images are read top row first
            // The clamp matters exactly on the border, where this test samples: with 512 texels, u
            // = 1 gives column 512, which becomes 511. Rows count from the top, so v = 1 is row 0
            // and v = 0 is the last row.
            const int col = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(size))), 0, size - 1);
            const int row = std::clamp(static_cast<int>(std::floor((1.0f - uv.y) * static_cast<float>(size))), 0, size - 1);
            const unsigned char* p = &rgb[3 * (static_cast<size_t>(row) * static_cast<size_t>(size) + static_cast<size_t>(col))];
            return {p[0], p[1], p[2]};
        }
    };
    const char* names[6] = {"up", "down", "south", "west", "north", "east"};
    std::vector<Face> faces(6);
    for (int f = 0; f < 6; ++f) {
        // Three distinct corners of the face's first triangle fix its affine map.
        glm::vec3 p[3];
        glm::vec2 t[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = positions.at(static_cast<size_t>(corners[static_cast<size_t>(6 * f + k)]));
            t[k] = uvs.at(static_cast<size_t>(uvCorners[static_cast<size_t>(6 * f + k)]));
        }
        // The columns are two triangle edges in texture space, and the inverse says how much of
        // each edge makes one step in u or v. For corners at (0,0), (1,0) and (1,1) a step in v is
        // minus the first edge plus the second, so alongV becomes p[2] - p[1]. The corners must
        // not lie on one line in texture space, or there is no inverse.
        const glm::mat2 uvEdges(t[1] - t[0], t[2] - t[0]);
        const glm::mat2 toEdgeWeights = glm::inverse(uvEdges);
        const glm::vec2 wu = toEdgeWeights * glm::vec2(1, 0), wv = toEdgeWeights * glm::vec2(0, 1);
        faces[f].alongU = (p[1] - p[0]) * wu.x + (p[2] - p[0]) * wu.y;
        faces[f].alongV = (p[1] - p[0]) * wv.x + (p[2] - p[0]) * wv.y;
        // Walks back from the first corner by its own u and v, since that corner need not be the
        // one at (0, 0).
        faces[f].origin = p[0] - faces[f].alongU * t[0].x - faces[f].alongV * t[0].y;
        int w = 0, h = 0, n = 0;
        const fs::path file = root() / "Data" / (std::string("alpine_") + names[f] + ".tga");
        unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << file;
        // Face keeps a single size for both directions, so its texel lookup is right for square
        // images only.
        ASSERT_EQ(w, h) << file;
        faces[f].rgb.assign(pixels, pixels + 3 * static_cast<size_t>(w) * static_cast<size_t>(h));
        faces[f].size = w;
        stbi_image_free(pixels);
    }

    int edgesChecked = 0;
    for (int f = 0; f < 6; ++f) {
        const Face& face = faces[static_cast<size_t>(f)];
        const glm::vec3 normal = glm::normalize(glm::cross(face.alongU, face.alongV));
        // The four edges: u = 0, u = 1, v = 0, v = 1.
        for (int edge = 0; edge < 4; ++edge) {
            std::vector<int> differences;
            int neighbour = -1;
            for (int k = 0; k < face.size; ++k) {
                // Samples at texel centres along the edge, half a texel in from each end, so no
                // sample falls on a corner of the cube where three faces meet.
                const float along = (static_cast<float>(k) + 0.5f) / static_cast<float>(face.size);
                // edge 0 and 2 are the sides at 0, edge 1 and 3 those at 1. The first two run
                // along v, the others along u.
                const float across = edge % 2 == 0 ? 0.0f : 1.0f;
                const glm::vec2 uv = edge < 2 ? glm::vec2(across, along) : glm::vec2(along, across);
                const glm::vec3 point = face.at(uv);
                // The other face through this point: its plane holds it, its square contains it.
                int other = -1;
                for (int g = 0; g < 6; ++g) {
                    if (g == f) continue;
                    const glm::vec3 otherNormal = glm::normalize(glm::cross(faces[static_cast<size_t>(g)].alongU, faces[static_cast<size_t>(g)].alongV));
                    // Two faces of a cube are either parallel or perpendicular, so the dot product
                    // is near 1 or 0 in size. This passes over the opposite face, and the absolute
                    // value makes the direction of the normals irrelevant.
                    if (std::abs(glm::dot(otherNormal, normal)) > 0.5f) continue;
                    if (std::abs(glm::dot(point - faces[static_cast<size_t>(g)].origin, otherNormal)) > 0.01f) continue;
                    const glm::vec2 o = faces[static_cast<size_t>(g)].uvOf(point);
                    // The small slack on both sides takes in points that rounding has put just
                    // outside the square. Without it border points would find no neighbour.
                    if (o.x > -1e-3f && o.x < 1.001f && o.y > -1e-3f && o.y < 1.001f) other = g;
                }
                ASSERT_GE(other, 0) << names[f] << " edge " << edge << " texel " << k;
                if (neighbour < 0) neighbour = other;
                if (other != neighbour) continue;  // the corner texel of a third face
                const glm::ivec3 mine = face.texel(uv);
                const glm::ivec3 theirs = faces[static_cast<size_t>(other)].texel(faces[static_cast<size_t>(other)].uvOf(point));
                const glm::ivec3 d = glm::abs(mine - theirs);
                // The worst of the three colour channels counts, so a jump in one of them isn't
                // evened out by the other two.
                differences.push_back(std::max({d.x, d.y, d.z}));
            }
            // At least nine tenths of the edge must have been compared with one and the same
            // neighbour, otherwise the figures below would say little about the seam.
            ASSERT_GT(differences.size(), static_cast<size_t>(face.size) * 9 / 10);
            std::sort(differences.begin(), differences.end());
            double sum = 0;
            for (int d : differences) sum += d;
            const double mean = sum / static_cast<double>(differences.size());
            // Needs the sorted order from above. With 512 samples this is index 506, so the five
            // largest differences may exceed the limit without failing the edge.
            const int p99 = differences[differences.size() * 99 / 100];
            SCOPED_TRACE(std::string(names[f]) + " edge " + std::to_string(edge) + " against " + names[neighbour]);
            // Measured: means of 0.04 to 0.24 and a 99th percentile of 1; a mirrored face gives 6.8 and 25.
            EXPECT_LT(mean, 1.5);
            EXPECT_LE(p99, 8);
            ++edgesChecked;
        }
    }
    // Six faces with four edges each: every one of the cube's 12 edges is compared from both
    // sides.
    EXPECT_EQ(edgesChecked, 24);
}

TEST(Content, FontTableHasABlockPerPrintableCode) {
    std::ifstream table(root() / "Data/fontsux.data");
    ASSERT_TRUE(table);
    std::set<int> codes;
    std::string line;
    float width = 0, height = 0;
    while (std::getline(table, line)) {
        int code = 0;
        if (std::sscanf(line.c_str(), "Section Character #%d", &code) == 1) codes.insert(code);
        // The leading space matches any indentation, even none. A line that doesn't fit leaves the
        // value alone, so after the loop width and height are those of the last block that had
        // them.
        std::sscanf(line.c_str(), " Float Width = %f", &width);
        std::sscanf(line.c_str(), " Float Height = %f", &height);
    }
    // The codes 32 to 126 are 95 different ones. Together with the first and last entry below, the
    // count proves that none between them is missing, and the set hides no gap behind a repeated
    // code.
    EXPECT_EQ(codes.size(), 95u);
    EXPECT_EQ(*codes.begin(), 32);
    EXPECT_EQ(*codes.rbegin(), 126);
    // The table gives the height as a fraction of the texture. Times 1024 it becomes texels, so 22
    // / 1024 = 0.0215 lies within the limits.
    EXPECT_GE(height * 1024.0f, 20.0f);
    EXPECT_LE(height * 1024.0f, 24.0f);
    EXPECT_GT(width, 0.0f);
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load((root() / "Data/fonttexture.tga").string().c_str(), &w, &h, &n, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 4);
    stbi_image_free(p);
}

TEST(Content, CameraFlightHasEnoughViewpointsAndLength) {
    std::FILE* file = std::fopen((root() / "camera.dat").string().c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<std::array<float, 7>> lines;
    std::array<float, 7> v{};
    // The newline in the format skips any white space up to the next number. The loop stops at the
    // first record with fewer than seven values, at the end of the file as well as at a damaged
    // line.
    while (std::fscanf(file, "%f %f %f %f %f %f %f\n", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 7) {
        lines.push_back(v);
    }
    EXPECT_NE(std::fgetc(file), 0) << "every line holds seven numbers";
    std::fclose(file);
    ASSERT_GE(lines.size(), 22u);
    EXPECT_EQ(lines[0][0], 0.0f);
    EXPECT_EQ(lines[0][1], 0.0f);
    EXPECT_EQ(lines[0][2], 400.0f);
    double seconds = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // The seventh number is a rate, the share of the way flown per second, so its inverse is
        // the time to the next viewpoint: 0.25 takes 4 seconds. Zero would divide by zero. The
        // last viewpoint's rate adds nothing, as no stretch starts there.
        ASSERT_GT(lines[i][6], 0.0f);
        seconds += 1.0 / lines[i][6];
        // Yaw is blended as a plain number: no jump of more than half a turn.
        EXPECT_LT(std::abs(lines[i + 1][4] - lines[i][4]), 3.1416f);
    }
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 90.0);

    // One viewpoint is a close-up of the dance: the block that stands by the
    // north wall from viewpoint 6 on (its middle near (90, -140, -155)) lies
    // straight ahead of viewpoint 7, near enough to fill much of the frame.
    const std::array<float, 7>& closeUp = lines[7];
    const glm::vec3 eye(closeUp[0], closeUp[1], closeUp[2]);
    const float pitch = closeUp[3], yaw = closeUp[4];
    // The view direction from the two angles: with both at 0 it is (0, 0, -1), a positive pitch
    // lifts it, and a yaw of a quarter turn points it along -x.
    const glm::vec3 ahead(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    const glm::vec3 toBlock = glm::vec3(90, -140, -155) - eye;
    EXPECT_LT(glm::length(toBlock), 80.0f);
    // The dot product of two unit vectors is the cosine of the angle between them and grows as the
    // angle shrinks, so being greater than cos(10 degrees) means less than 10 degrees off the
    // centre of the view.
    EXPECT_GT(glm::dot(glm::normalize(toBlock), ahead), std::cos(glm::radians(10.0f)));
}

TEST(Content, MusicListAndSeamlessLoop) {
    EXPECT_EQ(readFile(root() / "Data/music/sounds.ini"), "Data/music/epic.wav true\n");
    const std::string wav = readFile(root() / "Data/music/epic.wav");
    // The fixed offsets below assume the plain 44-byte header with the samples right behind it. An
    // extra chunk before the data would shift them all.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // WAV numbers are little-endian. The bytes go through unsigned char so that values from 0x80
    // up don't turn negative: 0x44 0xAC gives 44100.
    auto u16 = [&](size_t at) { return static_cast<int>(static_cast<unsigned char>(wav[at]) | static_cast<unsigned char>(wav[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return static_cast<unsigned>(u16(at)) | static_cast<unsigned>(u16(at + 2)) << 16; };
    EXPECT_EQ(u16(20), 1);   // PCM
    EXPECT_EQ(u16(34), 16);  // bits
    const unsigned rate = u32(24), channels = static_cast<unsigned>(u16(22)), bytes = u32(40);
    // Two bytes per sample and channel: at 44100 Hz in stereo a second takes 176400 bytes.
    const double seconds = static_cast<double>(bytes) / (rate * channels * 2);
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
    // The join: the step from the last sample to the first is no bigger than steps inside.
    const auto* pcm = reinterpret_cast<const std::int16_t*>(wav.data() + 44);
    const size_t count = bytes / 2;
    int largestStep = 0;
    for (size_t i = 1; i < count; ++i) largestStep = std::max(largestStep, std::abs(pcm[i] - pcm[i - 1]));
    // The limit is half the largest step inside, so with a largest step of 3000 the join may jump
    // by 1500. The samples are subtracted as int, so even opposite extremes don't overflow.
    EXPECT_LE(std::abs(pcm[0] - pcm[count - 1]), largestStep / 2);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GeneratedContent);
    // The environment must be registered before this call, which runs its SetUp ahead of the first
    // test and its TearDown after the last. GoogleTest owns the object from then on and deletes
    // it, so nothing here does.
    return RUN_ALL_TESTS();
}

// The data build writes camera.dat again whenever the generator runs: where
// the file still is what it wrote last it is brought up to date, where the
// user has added viewpoints (Enter) it is kept and the flight goes beside it.
TEST(Content, TheDataBuildKeepsTheUsersCameraFile) {
    // A folder of its own, apart from the generated tree, because the cases overwrite and delete
    // camera.dat while other tests read the generated one.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("camera-build-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "camera.dat").string(), record = path + GENERATED_SUFFIX;
    const std::string flight = cameraFileText(), older = "1 2 3 0 0 0 1\n", recorded = flight + "5 6 7 0 0 0 1\n";
    // Changes the first non-zero digit to 9, or to 8 if it is a 9 already, so the text is sure to
    // differ while its length stays the same. Comparing file sizes alone would miss such an edit.
    std::string sameSize = flight;
    sameSize[sameSize.find_first_of("123456789")] = sameSize[sameSize.find_first_of("123456789")] == '9' ? '8' : '9';
    const auto text = [](const std::string& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* what;
        // An empty optional means that the file doesn't exist, which is a different case from an
        // existing file with other text.
        std::optional<std::string> before, writtenLast;
        CameraFileOutcome outcome;
        std::string after;
    };
    // The cases fix this rule: a missing file, or one equal to the record of the last write, is
    // written. One that equals the flight is unchanged even without a record. Anything else counts
    // as the user's and stays as it is.
    const Case cases[] = {
        {"no file yet", std::nullopt, std::nullopt, CameraFileOutcome::Written, flight},
        {"what the generator wrote last, an older flight", older, older, CameraFileOutcome::Written, flight},
        {"already the flight", flight, std::nullopt, CameraFileOutcome::Unchanged, flight},
        {"viewpoints added by the user", recorded, flight, CameraFileOutcome::KeptTheUsers, recorded},
        {"a file the user made, nothing written before", older, std::nullopt, CameraFileOutcome::KeptTheUsers, older},
        // A viewpoint edited by hand: the same size as the flight, other bytes.
        {"the flight edited to a file of the same size", sameSize, flight, CameraFileOutcome::KeptTheUsers, sameSize},
        {"viewpoints added to an older flight", older + "5 6 7 0 0 0 1\n", older, CameraFileOutcome::KeptTheUsers,
         older + "5 6 7 0 0 0 1\n"},
    };
    for (const Case& c : cases) {
        // Both files go first, so that a case that leaves one out doesn't find the one from the
        // case before.
        std::filesystem::remove(path);
        std::filesystem::remove(record);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // writeCameraFile reads it.
        if (c.before) std::ofstream(path) << *c.before;
        if (c.writtenLast) std::ofstream(record) << *c.writtenLast;
        EXPECT_EQ(writeCameraFile(path), c.outcome) << c.what;
        EXPECT_EQ(text(path), c.after) << c.what;
        // The record moves on to the new flight even when the user's file is kept. That file still
        // differs from the record afterwards, so a later run keeps it as well.
        EXPECT_EQ(text(record), flight) << c.what << ": the flight is always beside it";
    }
    std::filesystem::remove_all(folder);
}
