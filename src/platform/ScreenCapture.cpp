/*
 * Reads the framebuffer into an RGBA image, fits such images into a fixed size, and writes them as
 * PNG or JPEG. Both writers meet in writePicture, which encodes into a string and hands it to
 * writeWholeFile, so a failed encoding never reaches the file. captureFramebuffer needs a current
 * GL context; the rest works on memory alone.
 */
#include "platform/ScreenCapture.h"

#include <GL/glew.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "platform/PathUtil.h"
#include "platform/WholeFile.h"

CapturedImage captureFramebuffer(int width, int height) {
    CapturedImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL's first row is the bottom one: flip so that row 0 is the top.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> row(rowBytes);
    // Swaps rows from both ends towards the middle; with an odd height the middle row is already
    // in place.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = &image.rgba[static_cast<size_t>(y) * rowBytes];
        std::uint8_t* bottom = &image.rgba[static_cast<size_t>(height - 1 - y) * rowBytes];
        std::memcpy(row.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, row.data(), rowBytes);
    }
    return image;
}

CapturedImage fitImage(const CapturedImage& image, int width, int height) {
    if (image.width == width && image.height == height) return image;
    CapturedImage fitted;
    fitted.width = width;
    fitted.height = height;
    fitted.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    // Only alpha is set, which turns the zeroed pixels into opaque black bars.
    for (size_t i = 3; i < fitted.rgba.size(); i += 4) fitted.rgba[i] = 255;
    // An empty source gives a plain black picture, and the divisions below never meet a zero.
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) return fitted;
    // The smaller ratio keeps the whole image visible: 1000 x 500 into 640 x 480 takes 0.64, not
    // 0.96, giving 640 x 320 with 80 black rows above and below.
    const double scale = std::min(static_cast<double>(width) / image.width, static_cast<double>(height) / image.height);
    // Rounded to the nearest pixel; the clamp keeps a very thin image at least one pixel wide and
    // the result inside the target.
    const int w = std::clamp(static_cast<int>(image.width * scale + 0.5), 1, width);
    const int h = std::clamp(static_cast<int>(image.height * scale + 0.5), 1, height);
    const int left = (width - w) / 2, top = (height - h) / 2;
    std::uint8_t* target = &fitted.rgba[(static_cast<size_t>(top) * width + left) * 4];
    // The output stride is the full target row, not w * 4, so that each scaled row lands below the
    // last between the side bars.
    stbir_resize_uint8(image.rgba.data(), image.width, image.height, image.width * 4, target, w, h, width * 4, 4);
    return fitted;
}

namespace {

enum class PictureFormat { Png, Jpeg };

bool writePicture(const CapturedImage& image, PictureFormat format, const std::string& path, std::string& why) {
    // A screenshot is an opaque picture, whatever alpha the framebuffer kept.
    std::vector<std::uint8_t> opaque = image.rgba;
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    // Encoded in memory first, so that the file is written in one checked piece.
    std::string encoded;
    // The encoder may deliver its output in several pieces, so each call appends.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    const int done = format == PictureFormat::Png
                         ? stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, opaque.data(),
                                                  image.width * 4)
                         : stbi_write_jpg_to_func(append, &encoded, image.width, image.height, 4, opaque.data(),
                                                  JPEG_QUALITY);
    if (done == 0) {
        why = "the picture could not be encoded";
        return false;
    }
    return writeWholeFile(path, encoded, why);
}

}  // namespace

bool writePng(const CapturedImage& image, const std::string& path, std::string& why) {
    return writePicture(image, PictureFormat::Png, path, why);
}

bool isPictureFileName(const std::string& path) {
    const std::string extension = lowercaseExtension(path);
    return extension.empty() || extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

bool writePictureFile(const CapturedImage& image, const std::string& path, std::string& why) {
    const std::string extension = lowercaseExtension(path);
    // An extension that isPictureFileName refuses is not refused here: it gets PNG data.
    return writePicture(image, extension == ".jpg" || extension == ".jpeg" ? PictureFormat::Jpeg : PictureFormat::Png,
                        path, why);
}
