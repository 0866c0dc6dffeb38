// Mesh lists and flat arrays, and the OBJ and MTL reader on small text files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "models/GAnimatedMesh.h"
#include "models/GBone.h"
#include "models/GMesh.h"
#include "models/ObjReader.h"
#include "models/SkinImport.h"
#include "platform/TextFields.h"

namespace fs = std::filesystem;

namespace {

GFace triangle(int a, int b, int c) { return {{{a, -1, a}, {b, -1, b}, {c, -1, c}}, 0}; }

// A folder of text files for one test.
struct Files {
    Files() : root(fs::temp_directory_path() / ("moatlight-obj-" + std::to_string(::getpid()))) {
        fs::create_directories(root);
    }
    ~Files() { fs::remove_all(root); }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name) << text;
        return (root / name).string();
    }
    fs::path root;
};

}  // namespace

TEST(Mesh, TangentsPerFaceAndTheirFailureOnAQuad) {
    GMesh mesh;
    mesh.positions = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    mesh.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Two triangles share vertex 0 with different texture orientation: the later one wins.
    mesh.faces = {triangle(0, 1, 2), {{{0, -1, 0}, {3, -1, 1}, {2, -1, 2}}, 0}};
    EXPECT_EQ(mesh.computeTangents(), 0);
    ASSERT_EQ(mesh.tangents.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.tangents[1].x, 1.0f);     // first face: along +x
    EXPECT_FLOAT_EQ(mesh.tangents[0].z, 1.0f);     // vertex 0 keeps the second face's +z
    EXPECT_FLOAT_EQ(mesh.bitangents[0].y, 1.0f);

    GMesh quad = mesh;
    quad.faces = {{{{0, -1, 0}, {1, -1, 1}, {2, -1, 2}, {3, -1, 3}}, 0}};
    EXPECT_EQ(quad.computeTangents(), 1);
    EXPECT_TRUE(quad.tangents.empty());
    EXPECT_TRUE(quad.bitangents.empty());

    GMesh plain;
    plain.positions = mesh.positions;
    plain.faces = {triangle(0, 1, 2)};
    plain.tangents = {{9, 9, 9, 1}};
    EXPECT_EQ(plain.computeTangents(), 0);  // no texture coordinates: nothing changes
    ASSERT_EQ(plain.tangents.size(), 1u);
    EXPECT_EQ(plain.tangents[0].x, 9.0f);
}

TEST(Mesh, IndexConversionTable) {
    struct Case {
        std::vector<GFaceCorner> corners;
        std::vector<GFaceCorner> expected;
    };
    const Case cases[] = {
        {{{1, 1, 1}, {2, -1, 5}, {3, 3, -1}}, {{0, 0, 0}, {1, -1, 4}, {2, 2, -1}}},
        {{{0, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0, 1, 1}, {2, 2, 2}, {3, 3, 3}}},  // already 0-based
    };
    for (const Case& c : cases) {
        GMesh mesh;
        mesh.faces = {{c.corners, 0}};
        EXPECT_EQ(mesh.convertIndicesToZeroBased(), 0);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(mesh.faces[0].corners[i].vertexIndex, c.expected[i].vertexIndex);
            EXPECT_EQ(mesh.faces[0].corners[i].normalIndex, c.expected[i].normalIndex);
            EXPECT_EQ(mesh.faces[0].corners[i].texCoordIndex, c.expected[i].texCoordIndex);
        }
    }
}

TEST(Mesh, FlatArraysAreBuiltOnceAndScalingKeepsW) {
    GMesh mesh;
    mesh.positions = {{1, 2, 3, 1}, {4, 5, 6, 1}, {7, 8, 9, 1}};
    mesh.faces = {triangle(0, 1, 2)};
    const float* first = mesh.getPositionData();
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.faceCount, 1);
    mesh.positions.push_back({0, 0, 0, 1});
    EXPECT_EQ(mesh.getPositionData(), first);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.positionData.size(), 9u);
    EXPECT_EQ(mesh.getIndexData()[2], 2u);
    EXPECT_EQ(mesh.indexCount, 3);
    const std::vector<GVec4f> before = mesh.positions;
    mesh.scalePositions(1.0f);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(mesh.positions[i].x, before[i].x);
    mesh.scalePositions(0.5f);
    EXPECT_EQ(mesh.positions[0].y, 1.0f);
    EXPECT_EQ(mesh.positions[0].w, 1.0f);
}

TEST(TextFields, Primitives) {
    char line[textfields::LINE_SIZE] = " \t\tv 1 2";
    textfields::skipBlanks(line);
    EXPECT_STREQ(line, "v 1 2");
    std::size_t pos = 2;
    EXPECT_EQ(textfields::readFloatField("v 1 2 // remark", pos), 1.0f);
    EXPECT_EQ(textfields::readFloatField("v 1 2 // remark", pos), 2.0f);
    EXPECT_EQ(textfields::readFloatField("v 1 2 // remark", pos), 0.0f);
    char name[8];
    pos = 0;
    textfields::readNameField("averyveryverylongname next", pos, name, sizeof name);
    EXPECT_STREQ(name, "averyve");  // cut at the field, never past it
    textfields::readNameField("averyveryverylongname next\r\n", pos, name, sizeof name);
    EXPECT_STREQ(name, "next");  // the line end and a carriage return are not part of it
    EXPECT_TRUE(textfields::endsWith("a.obj", ".obj"));
    EXPECT_FALSE(textfields::endsWith(".obj", ".obj"));
}

TEST(ObjReader, CornerFormsAndRecords) {
    Files files;
    const std::string obj = files.write("shape.obj",
                                        "# a comment\n"
                                        "v 1 2 3\n"
                                        "v 1 2 // a remark\n"
                                        "vn 0 1 0\n"
                                        "vt 0.25 0.75\n"
                                        "g group\n"
                                        "f 1/2/3 4/5/6 7/8/9\n"
                                        "f 1//3 4//6 7//9\n"
                                        "f 1 2 3 4\n"
                                        "  f 1/2 3/4 5/6\n");
    GMesh* mesh = loadObjMesh(obj.substr(0, obj.size() - 4));  // ".obj" is added
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->positions.size(), 2u);
    EXPECT_EQ(mesh->positions[1].z, 0.0f);
    EXPECT_EQ(mesh->positions[1].w, 1.0f);
    EXPECT_EQ(mesh->normals[0].w, 0.0f);
    EXPECT_EQ(mesh->texCoords[0].u, 0.25f);
    EXPECT_EQ(mesh->texCoords[0].v, 0.75f);
    ASSERT_EQ(mesh->faces.size(), 4u);
    const auto& f = mesh->faces;
    EXPECT_EQ(f[0].corners[1].vertexIndex, 4);
    EXPECT_EQ(f[0].corners[1].texCoordIndex, 5);
    EXPECT_EQ(f[0].corners[1].normalIndex, 6);
    EXPECT_EQ(f[1].corners[2].texCoordIndex, -1);
    EXPECT_EQ(f[1].corners[2].normalIndex, 9);
    EXPECT_EQ(f[2].corners.size(), 4u);
    EXPECT_EQ(f[2].corners[3].normalIndex, -1);
    EXPECT_EQ(f[3].corners[2].texCoordIndex, 6);
    // Without a library the mesh ends with just the default material.
    ASSERT_EQ(mesh->materials.size(), 1u);
    EXPECT_STREQ(mesh->materials[0].name, "Default");
    EXPECT_EQ(mesh->materials[0].shininess, 64.0f);
    EXPECT_EQ(mesh->materials[0].diffuse[1], 0.8f);
    delete mesh;
    EXPECT_EQ(loadObjMesh(files.root.string() + "/absent"), nullptr);
}

TEST(ObjReader, MaterialLibraryRules) {
    Files files;
    const std::string mtl = files.write("shape.mtl",
                                        "newmtl a\r\n"
                                        "Kd 1 0 0\n"
                                        "map_Ka ignored.tga\n"
                                        "newmtl b\n"
                                        "  Ka 0.5 0.5 0.5\n"
                                        "Ns 12\n"
                                        "bump b_height.tga\n"
                                        "map_Kd b.tga\n"
                                        "map_refl b_env.tga\n");
    GMesh mesh;
    EXPECT_EQ(readMaterialLibrary(mtl, &mesh), 0);
    ASSERT_EQ(mesh.materials.size(), 3u);  // Default, a, b
    EXPECT_STREQ(mesh.materials[0].name, "Default");
    EXPECT_STREQ(mesh.materials[1].name, "a");  // the carriage return is stripped
    EXPECT_EQ(mesh.materials[1].diffuse[0], 1.0f);
    EXPECT_EQ(mesh.materials[1].ambient[0], 0.0f);  // later materials start from zero
    EXPECT_EQ(mesh.materials[1].shininess, 0.0f);
    EXPECT_STREQ(mesh.materials[1].ambientTextureName, "");
    EXPECT_EQ(mesh.materials[2].ambient[2], 0.5f);
    EXPECT_EQ(mesh.materials[2].shininess, 12.0f);
    EXPECT_STREQ(mesh.materials[2].bumpTextureName, "b_height.tga");
    EXPECT_STREQ(mesh.materials[2].diffuseTextureName, "b.tga");
    EXPECT_STREQ(mesh.materials[2].reflectionTextureName, "b_env.tga");
    EXPECT_EQ(findMaterial("b", &mesh), 2);
    EXPECT_EQ(findMaterial("B", &mesh), MATERIAL_NOT_FOUND);

    GMesh missing;
    EXPECT_EQ(readMaterialLibrary(files.root.string() + "/none.mtl", &missing), 16);
    EXPECT_EQ(missing.materials.size(), 1u);

    // A name longer than the field is cut, never written past it.
    GMesh longNames;
    files.write("long.mtl", "newmtl " + std::string(300, 'x') + "\nmap_Kd " + std::string(300, 'y') + "\n");
    readMaterialLibrary((files.root / "long.mtl").string(), &longNames);
    ASSERT_EQ(longNames.materials.size(), 2u);
    EXPECT_EQ(std::strlen(longNames.materials[1].name), 99u);
    EXPECT_EQ(std::strlen(longNames.materials[1].diffuseTextureName), 99u);
}

TEST(ObjReader, UnknownMaterialGivesMinusOne) {
    Files files;
    const std::string obj = files.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl nowhere\nf 1 2 3\n");
    GMesh* mesh = loadObjMesh(obj);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->faces[0].materialIndex, -1);
    delete mesh;
}

TEST(SkinWeights, Normalisation) {
    const std::vector<GVertexWeight> in = {{0, {1, 2}, {0.3f, 0.3f}}, {1, {3}, {1.0f}}, {2, {}, {}}};
    const std::vector<GVertexWeight> out = normalizeWeights(in);
    EXPECT_FLOAT_EQ(out[0].weights[0], 0.5f);
    EXPECT_FLOAT_EQ(out[0].weights[1], 0.5f);
    EXPECT_EQ(out[1].weights[0], 1.0f);
    EXPECT_TRUE(out[2].weights.empty());
}

// A bind pose with scale and translation: positions take both, normals only the
// inverse transpose of the turn and scale, and stay unit length.
TEST(SkinWeights, BindPoseMovesPositionsAndTurnsNormals) {
    GMesh source;
    source.positions = {GVec4f(1, 0, 0, 1), GVec4f(0, 2, 0, 1)};
    const float h = 0.70710678f;
    source.normals = {GVec4f(h, h, 0, 1), GVec4f(0, 0, 1, 1)};
    GAnimatedMesh mesh(&source, false);
    mesh.addVertexWeights({{0, {0}, {1.0f}}, {1, {0}, {1.0f}}});
    GBone root;
    root.index = 0;
    root.parentIndex = -1;
    GMatrix16 bind = GMatrix16::identity();  // x doubled, then moved by (5, 0, 0)
    bind.m[0] = 2.0f;
    bind.m[3] = 5.0f;
    root.bindTransform = bind;
    bakeBindPose(&mesh, &root, {GMatrix16::identity()});
    EXPECT_NEAR(mesh.positions[0].x, 7.0f, 1e-5f);
    EXPECT_NEAR(mesh.positions[1].y, 2.0f, 1e-5f);
    EXPECT_NEAR(mesh.positions[1].x, 5.0f, 1e-5f);
    // The surface x + y = 1 becomes x / 2 + y = 1: its normal is (0.5, 1, 0), normalised.
    const float k = 1.0f / std::sqrt(1.25f);
    EXPECT_NEAR(mesh.normals[0].x, 0.5f * k, 1e-5f);
    EXPECT_NEAR(mesh.normals[0].y, k, 1e-5f);
    EXPECT_NEAR(mesh.normals[0].z, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.normals[1].z, 1.0f, 1e-5f);  // no translation in a direction
    EXPECT_NEAR(mesh.normals[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(mesh.bindPoseNormals[0].y, k, 1e-5f);
}
