#pragma once

#include <string>

#include "Image.h"

enum class TgaOrigin { TopLeft, BottomLeft };

struct TgaOptions {
    int bitsPerPixel = 24;  // 24 (BGR) or 32 (BGRA)
    TgaOrigin origin = TgaOrigin::BottomLeft;
    bool rle = true;  // run-length packets where they save space
};

// Writes an uncompressed (type 2) or RLE (type 10) true-colour TGA. Throws on I/O errors.
void writeTga(const std::string& path, const Image& image, const TgaOptions& options = {});
