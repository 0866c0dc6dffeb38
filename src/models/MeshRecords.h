#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/TextFields.h"  // copyText for the fixed-size names

// Plain records of a mesh: face corners, faces, texture coordinates, bone
// weights and materials.

struct GFaceCorner {
    int vertexIndex = 0;
    int normalIndex = -1;
    int texCoordIndex = -1;
};

struct GFace {
    std::vector<GFaceCorner> corners;
    int materialIndex = 0;
};

struct GTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

struct GVertexWeight {
    int vertexIndex = 0;
    std::vector<int> boneIndices;
    std::vector<float> weights;
};

constexpr std::size_t MATERIAL_TEXT_SIZE = 150;

struct GMaterial {
    char name[MATERIAL_TEXT_SIZE] = {};
    float ambient[3] = {0, 0, 0};
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float ambientAlpha = 0.0f;
    float shininess = 0.0f;
    char ambientTextureName[MATERIAL_TEXT_SIZE] = {};
    char diffuseTextureName[MATERIAL_TEXT_SIZE] = {};
    char reflectionTextureName[MATERIAL_TEXT_SIZE] = {};
    char bumpTextureName[MATERIAL_TEXT_SIZE] = {};

    // The reader's default: "Default", ambient 0.2, diffuse 0.8, specular 1.0,
    // ambient alpha 1, shininess 64, no textures.
    static GMaterial defaults();
};
