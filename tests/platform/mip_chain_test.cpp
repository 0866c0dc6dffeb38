// The CPU-made mipmap levels: 2 x 2 boxes, 2 x 1 once a side is one pixel,
// rounded to nearest; nothing for images the chain cannot be made of.
#include <gtest/gtest.h>

#include "platform/MipChain.h"

namespace {

ImageData grey(int w, int h, std::vector<std::uint8_t> pixels) {
    ImageData image;
    image.width = w;
    image.height = h;
    image.bytesPerPixel = 1;
    image.format = GL_LUMINANCE;
    image.pixels = std::move(pixels);
    return image;
}

}  // namespace

TEST(MipChain, HalvesDownToOnePixel) {
    // 4 x 2: two 2 x 2 boxes, then one pair.
    const std::vector<MipLevel> levels = halvedLevels(grey(4, 2, {0, 10, 100, 101, 20, 31, 200, 202}));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].width, 2);
    EXPECT_EQ(levels[0].height, 1);
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{15, 151}));  // 61/4 = 15.25, 603/4 = 150.75
    EXPECT_EQ(levels[1].width, 1);
    EXPECT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[1].pixels, (std::vector<std::uint8_t>{83}));  // (15 + 151) / 2

    // Colour channels are averaged each on its own; a column one pixel wide halves its height only.
    ImageData column = grey(1, 2, {10, 20, 30, 40, 50, 61});
    column.bytesPerPixel = 3;
    const std::vector<MipLevel> halved = halvedLevels(column);
    ASSERT_EQ(halved.size(), 1u);
    EXPECT_EQ(halved[0].pixels, (std::vector<std::uint8_t>{25, 35, 46}));
}

TEST(MipChain, NothingForWhatHasNoChain) {
    EXPECT_TRUE(halvedLevels(grey(1, 1, {7})).empty());
    EXPECT_TRUE(halvedLevels(grey(3, 2, {1, 2, 3, 4, 5, 6})).empty());   // not a power of two
    EXPECT_TRUE(halvedLevels(grey(4, 4, {1, 2, 3})).empty());            // fewer pixels than its size
    EXPECT_TRUE(halvedLevels(grey(0, 0, {})).empty());
}
