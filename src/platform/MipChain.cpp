/*
 * Builds the smaller mipmap levels on the CPU by averaging, each from the level before it.
 * halvedLevels checks the image once and then calls halve until both sides are 1. The checks there
 * are what keep halve inside its input, since it tests nothing itself. widenToFourBytes is a
 * separate step, to be run first when the levels should have four channels.
 */
#include "platform/MipChain.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

bool powerOfTwo(int n) { return n > 0 && std::has_single_bit(static_cast<unsigned>(n)); }

MipLevel halve(const std::uint8_t* pixels, int width, int height, int channels) {
    MipLevel next;
    next.width = width > 1 ? width / 2 : 1;
    next.height = height > 1 ? height / 2 : 1;
    next.pixels.resize(static_cast<size_t>(next.width) * next.height * channels);
    // Steps to the neighbouring sample; 0 on a side of one pixel, where the same sample is read
    // again instead of one past the edge.
    const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
    for (int y = 0; y < next.height; ++y) {
        const std::uint8_t* row0 = pixels + static_cast<size_t>(y * (dy + 1)) * width * channels;
        const std::uint8_t* row1 = row0 + static_cast<size_t>(dy) * width * channels;
        std::uint8_t* out = &next.pixels[static_cast<size_t>(y) * next.width * channels];
        for (int x = 0; x < next.width; ++x) {
            const size_t a = static_cast<size_t>(x * (dx + 1)) * channels, b = a + static_cast<size_t>(dx) * channels;
            for (int c = 0; c < channels; ++c) {
                // Adding 2 before dividing by 4 rounds to nearest: 10, 20, 30 and 42 sum to 102
                // and give 26, not 25.
                const int sum = row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c];
                // When a side is one pixel wide its samples count twice: still a sum of four.
                out[x * channels + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return next;
}

}  // namespace

std::vector<MipLevel> halvedLevels(const ImageData& image) {
    std::vector<MipLevel> levels;
    // A 1 x 1 image has nothing smaller, so it too gives an empty result.
    if (!powerOfTwo(image.width) || !powerOfTwo(image.height) || image.bytesPerPixel <= 0 ||
        (image.width == 1 && image.height == 1) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.bytesPerPixel) {
        return levels;
    }
    levels.push_back(halve(image.pixels.data(), image.width, image.height, image.bytesPerPixel));
    while (levels.back().width > 1 || levels.back().height > 1) {
        const MipLevel& last = levels.back();
        // Finished before the push_back, which may move the vector's elements and leave last
        // dangling.
        MipLevel next = halve(last.pixels.data(), last.width, last.height, image.bytesPerPixel);
        levels.push_back(std::move(next));
    }
    return levels;
}

void widenToFourBytes(ImageData& image) {
    if (image.bytesPerPixel != 3) return;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    std::vector<std::uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&rgba[4 * i], &image.pixels[3 * i], 3);
        // The added alpha is fully opaque.
        rgba[4 * i + 3] = 255;
    }
    image.pixels.swap(rgba);
    image.bytesPerPixel = 4;
    image.format = GL_RGBA;
}
