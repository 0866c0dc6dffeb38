#pragma once

#include <cstdint>
#include <vector>

#include "objects/GGraphicsObject.h"

// A placeable grid of lines in its own y = 0 plane.
class GGrid : public GGraphicsObject {
public:
    GGrid();
    ~GGrid() override;

    int render(double time, double frameTime, const GMatrix16* view, const GMatrix16* model, int flags) override;
    virtual int build();

    // translation(position) * rotationX * rotationY * rotationZ.
    GMatrix16 worldMatrix() const;

    std::uint32_t vertexBuffer = 0;
    std::uint32_t indexBuffer = 0;
    float minCoord = -100.0f;
    float maxCoord = 100.0f;
    float spacing = 1.0f;
    std::vector<float> vertexData;
    std::vector<std::uint32_t> gridIndexData;
    std::uint32_t gridVertexCount = 0;
};
