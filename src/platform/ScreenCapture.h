#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels of the current GL read buffer, top row first, RGBA.
struct CapturedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* pixel(int x, int y) const { return &rgba[4 * (y * width + x)]; }
};

CapturedImage captureFramebuffer(int width, int height);
// The image scaled into width x height with its proportions kept, centred on
// black: a video keeps its size when the window changes its own.
CapturedImage fitImage(const CapturedImage& image, int width, int height);
// Writes the image as PNG, whole or not at all; false with the reason in why.
bool writePng(const CapturedImage& image, const std::string& path, std::string& why);

// JPEG's quality (1 to 100): above what the eye tells from the PNG.
constexpr int JPEG_QUALITY = 95;
// Whether path names a picture file the demo writes: .png, or .jpg and .jpeg
// (JPEG); a name without an extension (a device, say) gets PNG.
bool isPictureFileName(const std::string& path);
// The picture as its name says (JPEG for .jpg and .jpeg, PNG otherwise), written whole.
bool writePictureFile(const CapturedImage& image, const std::string& path, std::string& why);
