#pragma once

#include <cstdint>
#include <vector>

#include "models/MeshRecords.h"
#include "objects/GGraphicsObject.h"

class GModelLayout;

// The triangle mesh shared by the readers and the drawers: per-vertex lists,
// faces, materials and texture handles; flat arrays built once on request.
class GMesh : public GGraphicsObject {
public:
    GMesh() = default;
    ~GMesh() override = default;

    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    virtual int reservedOperation(int value);
    virtual int bindToBone(int boneIndex);
    virtual int addVertexWeights(std::vector<GVertexWeight> weights);
    virtual int createBuffers();

    const std::uint32_t* getIndexData();
    const float* getPositionData();
    const float* getNormalData();
    const float* getTexCoordData();
    const float* getTangentData();
    const float* getBitangentData();

    // 0 when computed or nothing to do, 1 when a face is not a triangle.
    int computeTangents();
    int convertIndicesToZeroBased();
    void scalePositions(float factor);

    int materialIndex = 0;
    int colorMap = -1;
    int bumpMap = -1;
    int reflectionMap = -1;
    GModelLayout* ownerModel = nullptr;
    std::vector<GVertexWeight> vertexWeights;
    std::vector<GVec4f> positions;
    std::vector<GVec4f> normals;
    std::vector<GVec4f> tangents;
    std::vector<GVec4f> bitangents;
    std::vector<GTexCoord> texCoords;
    // Flat arrays: absent (not built yet) until their getter runs.
    std::vector<std::uint32_t> indexData;
    std::vector<float> positionData, normalData, texCoordData, tangentData, bitangentData;
    bool indexDataBuilt = false, positionDataBuilt = false, normalDataBuilt = false, texCoordDataBuilt = false,
         tangentDataBuilt = false, bitangentDataBuilt = false;
    std::uint32_t bufferNames[10] = {};
    int faceCount = 0;
    int vertexCount = 0;
    int indexCount = 0;
    std::vector<GFace> faces;
    std::vector<GMaterial> materials;
};

// Buffer slots of bufferNames.
enum MeshBufferSlot {
    BUFFER_POSITIONS = 0,
    BUFFER_NORMALS = 1,
    BUFFER_TEXCOORDS = 2,
    BUFFER_BONE0 = 3,
    BUFFER_BITANGENTS = 7,
    BUFFER_TANGENTS = 8,
    BUFFER_INDICES = 9,
};
