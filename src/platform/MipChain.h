#pragma once

#include <cstdint>
#include <vector>

#include "platform/ImageReader.h"

// The smaller images of a texture's mipmap chain, made on the CPU so that the
// work can run on other threads than the GL's: each level halves the one before
// (a 2 x 2 box, or 2 x 1 once a side is down to one pixel) down to 1 x 1.
// Only for sides that are powers of two; empty otherwise.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};
std::vector<MipLevel> halvedLevels(const ImageData& image);

// Colour images as four bytes a pixel, the layout the GL keeps its textures in,
// so that the upload copies them instead of converting every pixel. Others stay.
void widenToFourBytes(ImageData& image);
