/*
 * Reads an image file into tightly packed pixels with the size, format and row order the flags ask
 * for. The file is read whole, its size is checked before decoding, and stb decodes it. Mirroring,
 * scaling and turning the rows over then follow in that order, and any failure before them ends
 * with a reason in image.error.
 */
#include "platform/ImageReader.h"

#include "platform/PathUtil.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

#include "platform/RegularFiles.h"
#include "platform/TgaHeader.h"

namespace {

// The smallest power of two not below v: 600 gives 1024, 512 stays 512. v must not exceed 2^30, or
// p overflows.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// The largest image file read; each side is limited as well.
constexpr std::uintmax_t MAX_IMAGE_FILE_BYTES = 256u << 20;

void mirrorRows(std::uint8_t* pixels, int width, int height, int channels) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width * channels;
        // Stops at the middle: in a row 5 wide, pixels 0 and 4 then 1 and 3 change places, and
        // pixel 2 stays.
        for (int x = 0; x < width / 2; ++x)
            std::swap_ranges(row + x * channels, row + (x + 1) * channels, row + (width - 1 - x) * channels);
    }
}

}  // namespace

bool readImage(const std::string& path, int flags, ImageData& image, int maxDimension) {
    // Model files may name their textures with backslashes: open them on every platform.
    std::string file;
    if (!readRegularFile(toNativePath(path), MAX_IMAGE_FILE_BYTES, file, image.error)) return false;
    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    int width = 0, height = 0, channels = 0;
    bool rightToLeft = false;
    if (lowercaseExtension(path) == ".tga") {
        TgaLayout layout;
        image.error = checkTga(bytes.data(), bytes.size(), maxDimension, layout);
        if (!image.error.empty()) return false;
        rightToLeft = layout.rightToLeft;
        std::vector<std::uint8_t> patched = withFullColourMap(bytes.data(), bytes.size());
        // An empty result means the file's bytes are decoded as they are.
        if (!patched.empty()) bytes = std::move(patched);
    } else if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) {
        image.error = "not an image this reader knows";
        return false;
    } else if (width > maxDimension || height > maxDimension) {
        // Only the header has been read so far, so an oversized picture is refused before memory
        // is spent on its pixels.
        image.error = "larger than a texture may be";
        return false;
    }
    // stb hands out the first row at the top of the picture, whatever the file's origin.
    stbi_set_flip_vertically_on_load_thread(0);  // the texture cache reads on several threads
    const int size = static_cast<int>(bytes.size());
    stbi_uc* data = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 0);
    if (data != nullptr && channels == 2) {  // grey with alpha: keep it as RGBA
        stbi_image_free(data);
        data = stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
        // stb reports the file's own channel count, 2, even when it delivers four. A failed second
        // decode is caught just below.
        channels = 4;
    }
    if (data == nullptr) {
        image.error = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "cannot be decoded";
        return false;
    }
    // Matters when the limit is no power of two: with a limit of 6000, a side of 5000 fits but
    // would become 8192.
    if ((flags & READ_NO_RESCALE) == 0 && (nextPowerOfTwo(width) > maxDimension || nextPowerOfTwo(height) > maxDimension)) {
        stbi_image_free(data);
        image.error = "larger than a texture may be once rounded up to powers of two";
        return false;
    }
    if (rightToLeft) mirrorRows(data, width, height, channels);
    image.bytesPerPixel = channels;
    image.format = channels == 1 ? ((flags & READ_ALPHA_MAP) ? GL_ALPHA : GL_LUMINANCE)
                                 : (channels == 3 ? GL_RGB : GL_RGBA);
    image.width = width;
    image.height = height;
    // Copied so that the image owns its pixels and stb's buffer can be freed here.
    image.pixels.assign(data, data + static_cast<size_t>(width) * height * channels);
    stbi_image_free(data);

    if ((flags & READ_NO_RESCALE) == 0) {
        // Each side is rounded by itself, so proportions may change: 600 x 500 becomes 1024 x 512.
        const int w = nextPowerOfTwo(width), h = nextPowerOfTwo(height);
        if (w != width || h != height) {
            std::vector<std::uint8_t> scaled(static_cast<size_t>(w) * h * channels);
            // A stride of 0 tells the resizer that rows follow each other without padding.
            stbir_resize_uint8(image.pixels.data(), width, height, 0, scaled.data(), w, h, 0, channels);
            image.pixels = std::move(scaled);
            image.width = w;
            image.height = h;
        }
    }
    if ((flags & READ_ORIGIN_UL) == 0) {
        // First row at the bottom.
        const size_t row = static_cast<size_t>(image.width) * channels;
        std::vector<std::uint8_t> swap(row);
        // Uses the size after scaling. Rows are swapped from the outside in, and the middle row of
        // an odd height stays.
        for (int y = 0; y < image.height / 2; ++y) {
            std::uint8_t* a = &image.pixels[static_cast<size_t>(y) * row];
            std::uint8_t* b = &image.pixels[static_cast<size_t>(image.height - 1 - y) * row];
            std::memcpy(swap.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, swap.data(), row);
        }
    }
    return true;
}
