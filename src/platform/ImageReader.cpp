#include "platform/ImageReader.h"

#include "platform/PathUtil.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

namespace {

int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

bool readImage(const std::string& path, int flags, ImageData& image) {
    int width = 0, height = 0, channels = 0;
    // stb hands out the first row at the top of the picture, whatever the file's origin.
    stbi_set_flip_vertically_on_load(0);
    // Model files may name their textures with backslashes: open them on every platform.
    const std::string nativePath = toNativePath(path);
    stbi_uc* data = stbi_load(nativePath.c_str(), &width, &height, &channels, 0);
    if (data == nullptr) return false;
    if (channels == 2) {  // grey with alpha: keep it as RGBA
        stbi_image_free(data);
        data = stbi_load(nativePath.c_str(), &width, &height, &channels, 4);
        if (data == nullptr) return false;
        channels = 4;
    }
    image.bytesPerPixel = channels;
    image.format = channels == 1 ? ((flags & READ_ALPHA_MAP) ? GL_ALPHA : GL_LUMINANCE)
                                 : (channels == 3 ? GL_RGB : GL_RGBA);
    image.width = width;
    image.height = height;
    image.pixels.assign(data, data + static_cast<size_t>(width) * height * channels);
    stbi_image_free(data);

    if ((flags & READ_NO_RESCALE) == 0) {
        const int w = nextPowerOfTwo(width), h = nextPowerOfTwo(height);
        if (w != width || h != height) {
            std::vector<std::uint8_t> scaled(static_cast<size_t>(w) * h * channels);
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
