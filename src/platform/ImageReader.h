#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

// Read flags in the manner of the classic image reader the demo was written for.
constexpr int READ_NO_RESCALE = 0x1;    // keep the size instead of rounding up to powers of two
constexpr int READ_ORIGIN_UL = 0x2;     // first row at the top (otherwise at the bottom)
constexpr int READ_BUILD_MIPMAPS = 0x4; // the texture cache builds mipmaps in any case
constexpr int READ_ALPHA_MAP = 0x8;     // a grey image becomes an alpha map
constexpr int READ_PREMADE_LEVELS = 0x10;  // the texture cache uploads the level file made beside it (LevelFile.h)

struct ImageData {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;  // 1, 3 or 4
    GLenum format = 0;      // GL_LUMINANCE, GL_ALPHA, GL_RGB or GL_RGBA
    std::vector<std::uint8_t> pixels;
    std::string error;  // why the file could not be read, when it could not
};

// The largest side an image may have unless the caller knows the GL's own limit.
constexpr int DEFAULT_MAX_IMAGE_SIZE = 16384;

// Reads a TGA file (8-bit grey, 24-bit, 32-bit, plain or run-length packed),
// rescaled to powers of two unless READ_NO_RESCALE is given, with its rows in
// the order the flags ask for whatever order the file stores them in.
// A TGA file's header is checked against its real size before anything is
// allocated; a short file is an error, and rows stored right to left are
// turned round. No side may exceed maxDimension, after rounding up included.
// False, with image.error saying why, when the file cannot be read.
bool readImage(const std::string& path, int flags, ImageData& image, int maxDimension = DEFAULT_MAX_IMAGE_SIZE);
