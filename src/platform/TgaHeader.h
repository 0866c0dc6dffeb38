#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A colour-mapped image whose 8-bit indices may point past a short colour map:
// the same file with the map filled up to 256 entries of transparent black, so
// those pixels decode as nothing instead of as some other entry. Empty when the
// file needs no change.
std::vector<std::uint8_t> withFullColourMap(const std::uint8_t* data, std::size_t size);
