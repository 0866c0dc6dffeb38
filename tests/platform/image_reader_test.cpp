// The image layer on hand-made TGA files: what the header promises is checked
// against the bytes that follow, before anything is allocated; short files are
// errors; rows stored right to left come out the right way round.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ImageReader.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(int type, int width, int height, int bits, int descriptor) {
    Bytes h(18, 0);
    h[2] = static_cast<std::uint8_t>(type);
    h[12] = static_cast<std::uint8_t>(width & 0xff);
    h[13] = static_cast<std::uint8_t>(width >> 8);
    h[14] = static_cast<std::uint8_t>(height & 0xff);
    h[15] = static_cast<std::uint8_t>(height >> 8);
    h[16] = static_cast<std::uint8_t>(bits);
    h[17] = static_cast<std::uint8_t>(descriptor);
    return h;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct TempFile {
    explicit TempFile(const std::string& name)
        : path((fs::temp_directory_path() / ("moatlight-img-" + std::to_string(::getpid()) + "-" + name)).string()) {}
    ~TempFile() { fs::remove(path); }
    const std::string& write(const Bytes& bytes) const {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string path;
};

constexpr int TOP = 0x20, RIGHT = 0x10;

// A 4 x 4 colour-mapped image header whose map has two entries of bits each.
Bytes mappedHeader(int bits) {
    Bytes h = header(1, 4, 4, 8, TOP);
    h[1] = 1;
    h[5] = 2;
    h[7] = static_cast<std::uint8_t>(bits);
    return h;
}

}  // namespace

TEST(ImageReader, HeaderIsCheckedAgainstTheFile) {
    const Bytes red = {0, 0, 255};  // one BGR pixel
    Bytes sixteen;
    for (int i = 0; i < 16; ++i) sixteen = sixteen + red;
    struct Case {
        const char* what;
        Bytes file;
        int maxDimension;
        bool readable;
        const char* error;
    };
    const Case cases[] = {
        {"complete 4 x 4", header(2, 4, 4, 24, TOP) + sixteen, 16384, true, ""},
        {"header only", header(2, 4, 4, 24, TOP), 16384, false, "truncated"},
        {"half the pixels", header(2, 4, 4, 24, TOP) + Bytes(sixteen.begin(), sixteen.begin() + 24), 16384, false,
         "truncated"},
        {"shorter than a header", Bytes(17, 0), 16384, false, "header"},
        {"65535 x 65535 in 30 bytes", header(2, 65535, 65535, 24, 0) + Bytes(12, 0), 65535, false, "truncated"},
        {"beyond the texture limit", header(2, 65535, 2, 24, 0) + Bytes(12, 0), 16384, false, "larger"},
        {"size 0", header(2, 0, 4, 24, 0), 16384, false, "size 0"},
        {"unknown type", header(5, 1, 1, 24, 0) + red, 16384, false, "type"},
        {"odd pixel size", header(2, 1, 1, 12, 0) + red, 16384, false, "pixel size"},
        {"packed, complete", header(10, 4, 4, 24, 0) + Bytes{0x8f} + red, 16384, true, ""},
        {"packed, one run short", header(10, 4, 4, 24, 0) + Bytes{0x8e} + red, 16384, false, "truncated"},
        {"packed, cut inside a packet", header(10, 4, 4, 24, 0) + Bytes{0x0f} + red, 16384, false, "truncated"},
        // A 15-bit entry takes two bytes, as a 16-bit one does: the map is 4 bytes.
        {"15-bit colour map, two indices short", mappedHeader(15) + Bytes(4, 0x1f) + Bytes(14, 0), 16384, false,
         "truncated"},
        {"16-bit colour map, two indices short", mappedHeader(16) + Bytes(4, 0x1f) + Bytes(14, 0), 16384, false,
         "truncated"},
        {"id text past the end", [] { Bytes h = header(2, 1, 1, 24, 0); h[0] = 200; return h + Bytes{0, 0, 255}; }(),
         16384, false, "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFile file("case.tga");
        ImageData image;
        EXPECT_EQ(readImage(file.write(c.file), READ_NO_RESCALE, image, c.maxDimension), c.readable);
        EXPECT_NE(image.error.find(c.error), std::string::npos) << image.error;
        if (c.readable) {
            EXPECT_EQ(image.width, 4);
            EXPECT_EQ(image.pixels.size(), 48u);
            EXPECT_EQ(image.pixels[0], 255);  // red
        }
    }
}

// Rows stored right to left, top or bottom first, come out left to right.
TEST(ImageReader, OriginBitsAreHonoured) {
    // Stored order: the pixels as they lie in the file, 2 x 2, BGR.
    const Bytes blue = {255, 0, 0}, green = {0, 255, 0}, red = {0, 0, 255}, white = {255, 255, 255};
    const Bytes stored = blue + green + red + white;
    // The picture's top-left and top-right pixels, in RGB, for each origin.
    struct Case {
        int descriptor;
        std::uint8_t topLeft[3], topRight[3];
    } cases[] = {
        {TOP, {0, 0, 255}, {0, 255, 0}},           // top left: first stored pixel at the top left
        {0, {255, 0, 0}, {255, 255, 255}},         // bottom left: the second stored row is the top
        {TOP | RIGHT, {0, 255, 0}, {0, 0, 255}},   // top right: rows run right to left
        {RIGHT, {255, 255, 255}, {255, 0, 0}},     // bottom right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        TempFile file("origin.tga");
        ImageData image;
        ASSERT_TRUE(readImage(file.write(header(2, 2, 2, 24, c.descriptor) + stored), READ_ORIGIN_UL, image));
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(k)], c.topLeft[k]);
            EXPECT_EQ(image.pixels[static_cast<std::size_t>(3 + k)], c.topRight[k]);
        }
    }
}

// An index past a short colour map is transparent black, not another entry.
TEST(ImageReader, IndexPastTheColourMapIsTransparent) {
    Bytes file = header(1, 3, 1, 8, TOP);
    file[1] = 1;   // has a colour map
    file[5] = 2;   // of two entries
    file[7] = 32;  // BGRA each
    file = file + Bytes{0, 0, 255, 255, 0, 255, 0, 128} + Bytes{1, 0, 7};
    TempFile tga("mapped.tga");
    ImageData image;
    ASSERT_TRUE(readImage(tga.write(file), READ_ORIGIN_UL | READ_NO_RESCALE, image)) << image.error;
    ASSERT_EQ(image.bytesPerPixel, 4);
    const Bytes expected = {0, 255, 0, 128, 255, 0, 0, 255, 0, 0, 0, 0};
    EXPECT_EQ(image.pixels, expected);
}

TEST(ImageReader, SizeLimitsAndNonFiles) {
    const Bytes pixels(25 * 3, 128);
    TempFile file("five.tga");
    file.write(header(2, 5, 5, 24, 0) + pixels);
    ImageData image;
    EXPECT_TRUE(readImage(file.path, READ_NO_RESCALE, image, 6));
    // Rounded up to 8 x 8 it would pass the limit of 6.
    EXPECT_FALSE(readImage(file.path, 0, image, 6));
    EXPECT_NE(image.error.find("powers of two"), std::string::npos) << image.error;
    EXPECT_FALSE(readImage("/dev/zero", 0, image));
    EXPECT_EQ(image.error, "not a regular file");
    EXPECT_FALSE(readImage(fs::temp_directory_path().string(), 0, image));
    EXPECT_FALSE(readImage("/no/such/image.tga", 0, image));
    EXPECT_EQ(image.error, "no such file");
    TempFile png("fake.png");
    EXPECT_FALSE(readImage(png.write(Bytes(100, 7)), 0, image));
}
