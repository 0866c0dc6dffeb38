/*
 * Reads TGA header fields straight from the file's bytes. checkTga works out where the pixels
 * start, behind the id field and the colour map, and compares the bytes left with what the image
 * needs. withFullColourMap does not rely on that check: it tests for its one case itself and
 * builds a longer copy. Neither changes the input.
 */
#include "platform/TgaHeader.h"

namespace {

constexpr std::size_t HEADER_SIZE = 18;

// Low byte first: the bytes 0, 1 give 256. The caller makes sure that both are there.
int word(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

// Walks the run-length packets without decoding them: true when the data holds
// every pixel.
bool packetsCoverImage(const std::uint8_t* data, std::size_t size, std::size_t pixels, std::size_t bytesPerPixel) {
    std::size_t pos = 0, covered = 0;
    while (covered < pixels) {
        if (pos >= size) return false;
        const std::uint8_t packet = data[pos++];
        // With 3 bytes a pixel, 0x83 repeats one stored pixel 4 times (3 bytes follow), while 0x03
        // announces 4 separate pixels (12 bytes follow).
        const std::size_t count = (packet & 0x7f) + 1u;
        const std::size_t bytes = (packet & 0x80) ? bytesPerPixel : count * bytesPerPixel;
        // pos is at most size here, so the subtraction cannot wrap.
        if (size - pos < bytes) return false;
        pos += bytes;
        // Every packet adds at least one pixel, so the loop ends; a last packet may run past the
        // pixel count.
        covered += count;
    }
    return true;
}

}  // namespace

std::vector<std::uint8_t> withFullColourMap(const std::uint8_t* data, std::size_t size) {
    if (size < HEADER_SIZE || data[1] != 1 || (data[2] & ~8) != 1 || data[16] != 8) return {};
    const int firstEntry = word(data + 3);
    const int length = word(data + 5);
    const int entryBytes = (data[7] + 7) / 8;
    // A map of 256 entries or more already answers every 8-bit index.
    if (firstEntry != 0 || length >= 256 || entryBytes < 2 || entryBytes > 4) return {};
    const std::size_t mapStart = HEADER_SIZE + data[0];
    const std::size_t mapEnd = mapStart + static_cast<std::size_t>(length) * entryBytes;
    if (mapEnd > size) return {};
    std::vector<std::uint8_t> patched(data, data + mapEnd);
    // With no id and 16 entries of 3 bytes, the map ends at byte 66; it grows to 786, and the
    // pixels follow from there.
    patched.resize(mapStart + 256u * entryBytes, 0);
    patched.insert(patched.end(), data + mapEnd, data + size);
    patched[5] = 0;  // 256 entries, little-endian
    patched[6] = 1;
    return patched;
}

// The layout is filled in before the checks on its values, so it counts only when the returned
// text is empty.
std::string checkTga(const std::uint8_t* data, std::size_t size, int maxDimension, TgaLayout& layout) {
    if (size < HEADER_SIZE) return "shorter than a TGA header";
    const int idLength = data[0];
    const int colorMapType = data[1];
    const int imageType = data[2];
    const int colorMapLength = word(data + 5);
    const int colorMapEntryBits = data[7];
    layout.width = word(data + 12);
    layout.height = word(data + 14);
    const int pixelBits = data[16];
    layout.rightToLeft = (data[17] & 0x10) != 0;

    const int baseType = imageType & ~8;  // 9, 10 and 11 are the packed forms of 1, 2 and 3
    if (baseType < 1 || baseType > 3 || colorMapType > 1) return "not a TGA image type this reader knows";
    if (baseType == 1 && colorMapType != 1) return "a colour-mapped image without its colour map";
    if (pixelBits != 8 && pixelBits != 15 && pixelBits != 16 && pixelBits != 24 && pixelBits != 32)
        return "unsupported pixel size " + std::to_string(pixelBits);
    // An image without pixels would need no data and pass the completeness test below.
    if (layout.width == 0 || layout.height == 0) return "image of size 0";
    if (layout.width > maxDimension || layout.height > maxDimension)
        return "image of " + std::to_string(layout.width) + " x " + std::to_string(layout.height) +
               " is larger than the " + std::to_string(maxDimension) + " a texture may have";

    // Entry bits round up to whole bytes, 15 to 2. A map is skipped even when the image type does
    // not use it.
    const std::size_t colorMapBytes =
        colorMapType == 1 ? static_cast<std::size_t>(colorMapLength) * ((colorMapEntryBits + 7) / 8) : 0;
    const std::size_t dataStart = HEADER_SIZE + static_cast<std::size_t>(idLength) + colorMapBytes;
    if (dataStart > size) return "truncated before its pixels";
    // Widened before multiplying: two 16-bit sides can exceed an int.
    const std::size_t pixels = static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
    const std::size_t bytesPerPixel = (static_cast<std::size_t>(pixelBits) + 7) / 8;
    const bool packed = (imageType & 8) != 0;
    const bool complete = packed ? packetsCoverImage(data + dataStart, size - dataStart, pixels, bytesPerPixel)
                                 : size - dataStart >= pixels * bytesPerPixel;
    if (!complete) return "truncated: the file holds less than its " + std::to_string(layout.width) + " x " +
                          std::to_string(layout.height) + " pixels";
    return {};
}
