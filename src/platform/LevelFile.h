#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MipChain.h"

// A texture's whole mipmap chain as the GL keeps it (four bytes a pixel,
// largest level first), made once by the data generator from an image file, so
// that a start uploads the levels instead of decoding the image and halving it
// again. The file names the image it was made from by its size and a hash of
// its bytes, and the read flags it was read with: an image changed since, or
// read another way, makes the file stale, and the image is read as before.
//
// Layout, little-endian: "MOATMIPS", u32 read flags, u32 width, u32 height,
// u32 level count, u64 image size, u64 image hash, then the levels' pixels.

// The level file made for an image: its name with ".mips" for its extension.
std::string levelFileFor(const std::string& imagePath);

// The level file kept in cacheFolder for an image in a folder the user may not
// write: the image's name, a hash of its absolute path, ".mips". One file per
// image, replaced when the image changes.
std::string cachedLevelFileFor(const std::string& cacheFolder, const std::string& imagePath);

// A 64-bit FNV-1a hash of a file's bytes taken as little-endian words of eight
// (the last few bytes one by one), with its size; false when it cannot be read.
bool hashFile(const std::string& path, std::uint64_t& size, std::uint64_t& hash, std::string& why);

// The bytes of a level file for an image of that size and hash read with
// readFlags, whose level 0 is `top` (four bytes a pixel) and whose smaller
// levels follow in `smaller`, down to 1 x 1.
std::string encodeLevelFile(std::uint64_t imageSize, std::uint64_t imageHash, int readFlags, const ImageData& top,
                            const std::vector<MipLevel>& smaller);

// Writes the level file at levelPath (making its folder) for the image at
// imagePath, read with readFlags into `top` and halved into `smaller`.
bool keepLevelFile(const std::string& levelPath, const std::string& imagePath, int readFlags, const ImageData& top,
                   const std::vector<MipLevel>& smaller, std::string& why);

// Reads the image with readFlags, widens it to four bytes a pixel, halves it
// down its chain and writes the level file beside it. False with why when the
// image cannot be read or has no chain (a side that is not a power of two).
bool writeLevelFile(const std::string& imagePath, int readFlags, std::string& why);

// A level file opened for reading. Its pixels are read into memory, never
// mapped: a file replaced in place while the demo starts (a copy over it
// truncates it first) must not take the demo with it. A file that changes
// while it is read is refused, and the image is read as before.
class LevelFile {
public:
    LevelFile() = default;
    LevelFile(const LevelFile&) = delete;
    LevelFile& operator=(const LevelFile&) = delete;
    ~LevelFile();

    enum class Opened { Yes, Missing, Unusable };
    // Opens the level file for the image read with readFlags and reads the
    // levels whose larger side is at most largestSide (all of them for 0; the
    // smallest level always); with why when it is missing, or damaged, or made
    // from another image or with other flags, or changed while it was read.
    Opened open(const std::string& levelPath, const std::string& imagePath, int readFlags, std::string& why,
                int largestSide = 0);

    int levelCount() const { return static_cast<int>(levels.size()); }
    int width(int level) const { return levels[static_cast<std::size_t>(level)].width; }
    int height(int level) const { return levels[static_cast<std::size_t>(level)].height; }
    // The first level that was read; pixels() holds it and every smaller one.
    int firstRead() const { return first; }
    const std::uint8_t* pixels(int level) const {
        return bytes.get() + (levels[static_cast<std::size_t>(level)].offset - levels[static_cast<std::size_t>(first)].offset);
    }

private:
    struct Level {
        int width;
        int height;
        std::size_t offset;  // from the start of the file
    };
    void close();
    std::unique_ptr<std::uint8_t[]> bytes;  // from the first level read to the end of the file
    int first = 0;
    std::vector<Level> levels;
};
