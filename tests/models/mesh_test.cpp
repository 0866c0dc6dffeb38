// Mesh lists and flat arrays, and the OBJ and MTL reader on small text files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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
    GMesh past = mesh;  // a corner past the lists: that face is skipped, nothing is written past them
    past.faces = {triangle(0, 1, 2), {{{0, -1, 0}, {9, -1, 1}, {2, -1, -1}}, 0}};
    EXPECT_EQ(past.computeTangents(), 0);
    EXPECT_EQ(past.tangents.size(), 4u);
    EXPECT_FLOAT_EQ(past.tangents[0].x, 1.0f);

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

// The corner forms as readFaceLine records them, before any vertex is built.
TEST(ObjReader, CornerForms) {
    GMesh mesh;
    mesh.positions.resize(3);
    mesh.texCoords.resize(2);
    struct Case {
        const char* line;
        GFaceCorner second;
        std::size_t corners;
    };
    const Case cases[] = {
        {"f 1/2/3 4/5/6 7/8/9\n", {4, 6, 5}, 3},
        {"f 1//3 4//6 7//9", {4, 6, -1}, 3},
        {"f 1 2 3 4", {2, -1, -1}, 4},
        {"f 1/2 3/4 5/6\r\n", {3, -1, 4}, 3},
        {"f -3/-1 -2/-2 -1/-1", {2, -1, 1}, 3},          // relative: counted back from the lists read so far
        {"f 1 99999999999 2", {INT_MIN, -1, -1}, 3},    // beyond int: no list holds it
        {"f 1 -4 2", {INT_MIN, -1, -1}, 3},             // counts back past the start
        {"f 1/2/3/4 5", {0, -1, -1}, 2},                 // more than two slashes: all fields empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(readFaceLine(c.line, &mesh, 7), static_cast<int>(c.corners));
        const GFace& face = mesh.faces.back();
        EXPECT_EQ(face.materialIndex, 7);
        if (std::strncmp(c.line, "f 1/2/3/4", 9) == 0) {
            EXPECT_EQ(face.corners[0].vertexIndex, 0);
            EXPECT_EQ(face.corners[1].vertexIndex, 5);
            continue;
        }
        EXPECT_EQ(face.corners[1].vertexIndex, c.second.vertexIndex);
        EXPECT_EQ(face.corners[1].normalIndex, c.second.normalIndex);
        EXPECT_EQ(face.corners[1].texCoordIndex, c.second.texCoordIndex);
    }
}

TEST(ObjReader, RecordsAndTheDefaultMaterial) {
    Files files;
    const std::string obj = files.write("shape.obj",
                                        "# a comment\n"
                                        "v 1 2 3\n"
                                        "v 1 2 // a remark\n"
                                        "v 0 0 0\n"
                                        "vn 0 1 0\n"
                                        "vt 0.25 0.75\n"
                                        "g group\n"
                                        "f 1/1/1 2/1/1 3/1/1\n");
    GMesh* mesh = loadObjMesh(obj.substr(0, obj.size() - 4));  // ".obj" is added
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->positions.size(), 3u);
    EXPECT_EQ(mesh->positions[1].z, 0.0f);
    EXPECT_EQ(mesh->positions[1].w, 1.0f);
    EXPECT_EQ(mesh->normals[0].w, 0.0f);
    EXPECT_EQ(mesh->texCoords[0].u, 0.25f);
    EXPECT_EQ(mesh->texCoords[0].v, 0.75f);
    // Without a library the mesh ends with just the default material.
    ASSERT_EQ(mesh->materials.size(), 1u);
    EXPECT_STREQ(mesh->materials[0].name, "Default");
    EXPECT_EQ(mesh->materials[0].shininess, 64.0f);
    EXPECT_EQ(mesh->materials[0].diffuse[1], 0.8f);
    delete mesh;
    EXPECT_EQ(loadObjMesh(files.root.string() + "/absent"), nullptr);
    EXPECT_EQ(loadObjMesh("/dev/zero"), nullptr);  // ".obj" is added; and a device never opens
    fs::create_directories(files.root / "folder.obj");
    EXPECT_EQ(loadObjMesh((files.root / "folder.obj").string()), nullptr);
}

// Real files share a position between corners with different texture
// coordinates or normals, write polygons, count back with negative indices and
// separate fields with tabs. Each distinct corner becomes one vertex whose
// three indices agree, so the buffers line up.
TEST(ObjReader, OneVertexPerDistinctCorner) {
    Files files;
    const std::string obj = files.write("corners.obj",
                                        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv\t0\t1\t0\n"
                                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                        "vn 0 0 1\nvn 0 0 -1\n"
                                        "f 1/1/1 2/2/1 3/3/1 4/4/1\n"     // a quad: two triangles
                                        "f -4/-1/-1 -3/-3/-1 -2/-2/-1\n"  // 1/4/2 2/2/2 3/3/2: all new corners
                                        "f\t1/1/1\t3/3/1\t4/4/1\n");     // tabs; corners seen before
    GMesh* mesh = loadObjMesh(obj);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->faces.size(), 4u);
    ASSERT_EQ(mesh->positions.size(), 7u);
    ASSERT_EQ(mesh->texCoords.size(), 7u);
    ASSERT_EQ(mesh->normals.size(), 7u);
    EXPECT_EQ(mesh->positions[3].y, 1.0f);  // the tab-separated position
    const float expected[4][3][5] = {
        // x y u v nz per corner
        {{0, 0, 0, 0, 1}, {1, 0, 1, 0, 1}, {1, 1, 1, 1, 1}},
        {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 1}},
        {{0, 0, 0, 1, -1}, {1, 0, 1, 0, -1}, {1, 1, 1, 1, -1}},
        {{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}, {0, 1, 0, 1, 1}},
    };
    for (std::size_t f = 0; f < 4; ++f) {
        ASSERT_EQ(mesh->faces[f].corners.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE("face " + std::to_string(f) + " corner " + std::to_string(k));
            const GFaceCorner& c = mesh->faces[f].corners[k];
            EXPECT_EQ(c.texCoordIndex, c.vertexIndex);
            EXPECT_EQ(c.normalIndex, c.vertexIndex);
            const std::size_t v = static_cast<std::size_t>(c.vertexIndex - 1);
            EXPECT_EQ(mesh->positions[v].x, expected[f][k][0]);
            EXPECT_EQ(mesh->positions[v].y, expected[f][k][1]);
            EXPECT_EQ(mesh->texCoords[v].u, expected[f][k][2]);
            EXPECT_EQ(mesh->texCoords[v].v, expected[f][k][3]);
            EXPECT_EQ(mesh->normals[v].z, expected[f][k][4]);
        }
    }
    // The steps that follow stay inside the lists.
    mesh->convertIndicesToZeroBased();
    EXPECT_EQ(mesh->faces[0].corners[0].vertexIndex, 0);
    EXPECT_EQ(mesh->computeTangents(), 0);
    EXPECT_EQ(mesh->tangents.size(), 7u);
    mesh->getIndexData();
    EXPECT_EQ(mesh->indexData.size(), 12u);
    for (std::uint32_t i : mesh->indexData) EXPECT_LT(i, 7u);
    delete mesh;
}

TEST(ObjReader, OutOfRangeFacesAreLeftOutWithFileAndLine) {
    Files files;
    const std::string obj = files.write("bad.obj",
                                        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
                                        "f 1 2 3\n"
                                        "f 1 2 4\n"          // line 6: past the positions
                                        "f 1/2 2/1 3/1\n"    // line 7: past the texture coordinates
                                        "f 1//1 2 3\n"       // line 8: no normals at all
                                        "f -5 1 2\n"         // line 9: counts back past the start
                                        "f 1 2\n"            // line 10: not a face
                                        "f 3 2 1\n");
    testing::internal::CaptureStderr();
    GMesh* mesh = loadObjMesh(obj);
    const std::string warnings = testing::internal::GetCapturedStderr();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->faces.size(), 2u);
    EXPECT_EQ(mesh->positions.size(), 3u);
    EXPECT_TRUE(mesh->texCoords.empty());  // no kept corner has one
    for (int line : {6, 7, 8, 9, 10})
        EXPECT_NE(warnings.find(obj + " line " + std::to_string(line) + ":"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("vertex 4 of 3"), std::string::npos) << warnings;
    delete mesh;

    // Many bad faces: a few warnings and a count, not one line each.
    std::string many = "v 0 0 0\n";
    for (int i = 0; i < 1000; ++i) many += "f 1 2 3\n";
    testing::internal::CaptureStderr();
    GMesh* manyBad = loadObjMesh(files.write("many.obj", many));
    const std::string manyWarnings = testing::internal::GetCapturedStderr();
    ASSERT_NE(manyBad, nullptr);
    EXPECT_TRUE(manyBad->faces.empty());
    EXPECT_LT(std::count(manyWarnings.begin(), manyWarnings.end(), '\n'), 10);
    EXPECT_NE(manyWarnings.find("995 more faces left out"), std::string::npos) << manyWarnings;
    delete manyBad;
}

// The library named in an OBJ file is found beside it, wherever the demo runs;
// the demo's own data, which names it from the working folder, still loads.
TEST(ObjReader, LibraryBesideTheObjFile) {
    Files files;
    fs::create_directories(files.root / "models");
    files.write("models/beside.mtl", "newmtl stone\nKd 1 0 0\n");
    const std::string obj = files.write("models/beside.obj", "mtllib beside.mtl\nusemtl stone\nv 0 0 0\nf 1 1 1\n");
    GMesh* mesh = loadObjMesh(obj);
    ASSERT_NE(mesh, nullptr);
    const int stone = findMaterial("stone", mesh);
    ASSERT_NE(stone, MATERIAL_NOT_FOUND);
    EXPECT_EQ(mesh->materials[static_cast<std::size_t>(stone)].diffuse[0], 1.0f);
    delete mesh;

    const fs::path before = fs::current_path();
    fs::current_path(files.root);
    files.write("models/working.obj", "mtllib models/beside.mtl\nv 0 0 0\n");
    GMesh* working = loadObjMesh("models/working.obj");
    fs::current_path(before);
    ASSERT_NE(working, nullptr);
    EXPECT_NE(findMaterial("stone", working), MATERIAL_NOT_FOUND);
    delete working;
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
