// TGA (and any image the reader knows) through our image layer.
#include "FuzzInput.h"
#include "platform/ImageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzzinput::write("image.tga", data, size);
    ImageData image;
    // A small limit keeps each run quick; the size checks are the same at any limit.
    if (readImage(path, size > 0 && (data[0] & 1) ? READ_NO_RESCALE : READ_ORIGIN_UL, image, 512)) {
        const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * image.bytesPerPixel;
        if (image.pixels.size() != expected) __builtin_trap();
    }
    return 0;
}
