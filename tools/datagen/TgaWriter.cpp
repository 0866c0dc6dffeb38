/*
 * Turns an image into a complete TGA file in memory and then writes it in one go. writeTga
 * reorders the pixels into rows in file order, encodeRow packs them row by row if asked, and the
 * smaller form goes behind the header. Unsupported pixel sizes are refused before the file is
 * opened.
 */
#include "TgaWriter.h"

#include <fstream>
#include <stdexcept>

namespace {

// Low byte first, as TGA stores its 16-bit fields: 1024 becomes 0x00, 0x04. Higher bits are
// dropped, so values must stay within 0 to 65535.
void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// Raw and run packets of at most 128 pixels; a run needs 2 equal pixels to pay off.
void encodeRow(const std::vector<std::uint8_t>& row, int bytesPerPixel, std::vector<std::uint8_t>& out) {
    const int count = static_cast<int>(row.size()) / bytesPerPixel;
    auto same = [&](int a, int b) {
        for (int k = 0; k < bytesPerPixel; ++k)
            if (row[static_cast<size_t>(a * bytesPerPixel + k)] != row[static_cast<size_t>(b * bytesPerPixel + k)])
                return false;
        return true;
    };
    // Each round consumes at least one pixel. As the caller passes single rows, no packet crosses
    // a row's end.
    int i = 0;
    while (i < count) {
        int run = 1;
        while (i + run < count && run < 128 && same(i, i + run)) ++run;
        if (run >= 2) {
            // The high bit marks a run and the low seven hold its length less one: 5 equal pixels
            // become 0x84 and a single pixel.
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), row.begin() + i * bytesPerPixel, row.begin() + (i + 1) * bytesPerPixel);
            i += run;
            continue;
        }
        // Pixel i can go in unchecked, since the run test just failed for it. The packet stops
        // before the next equal pair: A B C C gives a raw packet of 2, then a run of 2.
        int raw = 1;
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1))) ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        out.insert(out.end(), row.begin() + i * bytesPerPixel, row.begin() + (i + raw) * bytesPerPixel);
        i += raw;
    }
}

}  // namespace

void writeTga(const std::string& path, const Image& image, const TgaOptions& options) {
    if (options.bitsPerPixel != 24 && options.bitsPerPixel != 32) {
        throw std::runtime_error("TGA: 24 or 32 bits per pixel");
    }
    const int bpp = options.bitsPerPixel / 8;
    const std::vector<std::uint8_t> rgba = image.rgba8();

    std::vector<std::vector<std::uint8_t>> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // Top-left origin stores the top row first, bottom-left the bottom row first.
        const int source = options.origin == TgaOrigin::TopLeft ? y : image.height - 1 - y;
        auto& row = rows[static_cast<size_t>(y)];
        row.reserve(static_cast<size_t>(image.width * bpp));
        for (int x = 0; x < image.width; ++x) {
            // Widening before the multiplication keeps the byte offset of large images out of int
            // range trouble.
            const size_t p = 4 * (static_cast<size_t>(source) * image.width + x);
            // TGA wants blue, green, red, then alpha, while the source bytes start with red.
            row.push_back(rgba[p + 2]);
            row.push_back(rgba[p + 1]);
            row.push_back(rgba[p]);
            if (bpp == 4) row.push_back(rgba[p + 3]);
        }
    }

    std::vector<std::uint8_t> raw;
    for (const auto& row : rows) raw.insert(raw.end(), row.begin(), row.end());
    std::vector<std::uint8_t> packed;
    if (options.rle) {
        for (const auto& row : rows) encodeRow(row, bpp, packed);
    }
    // Noisy rows can grow when packed, as each raw packet costs a header byte. The first condition
    // matters too: without packing, packed is empty and would win by size.
    const bool useRle = options.rle && packed.size() < raw.size();

    std::vector<std::uint8_t> out;
    out.push_back(0);                                      // no image id
    out.push_back(0);                                      // no colour map
    out.push_back(static_cast<std::uint8_t>(useRle ? 10 : 2));
    for (int i = 0; i < 5; ++i) out.push_back(0);          // colour map fields, all zero
    put16(out, 0);                                         // x origin
    put16(out, 0);                                         // y origin
    put16(out, image.width);
    put16(out, image.height);
    out.push_back(static_cast<std::uint8_t>(options.bitsPerPixel));
    // The low bits give the number of alpha bits and 0x20 marks a top-left origin, so a 32-bit
    // image stored from the top gets 0x28. This must agree with the row order chosen above, or the
    // picture appears upside down.
    std::uint8_t descriptor = bpp == 4 ? 8 : 0;           // alpha bits
    if (options.origin == TgaOrigin::TopLeft) descriptor |= 0x20;
    out.push_back(descriptor);
    const auto& body = useRle ? packed : raw;
    out.insert(out.end(), body.begin(), body.end());

    std::ofstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + path);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}
