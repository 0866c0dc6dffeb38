#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What a TGA file's 18-byte header promises, checked against the bytes that
// follow it before anything is allocated: a file of a few dozen bytes must not
// be able to demand gigabytes, and a short file is an error, not a black image.
struct TgaLayout {
    int width = 0;
    int height = 0;
    bool rightToLeft = false;  // descriptor bit 4: the first pixel of a row is its right end
};

// An empty text when the data holds the whole image the header describes and
// each side is at most maxDimension; otherwise why not.
std::string checkTga(const std::uint8_t* data, std::size_t size, int maxDimension, TgaLayout& layout);
