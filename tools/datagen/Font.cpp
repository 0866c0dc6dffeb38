/*
 * Packs the glyphs for codes 32 to 126 into one 512 by 256 image and describes each in a text
 * table. One loop does both jobs: it finds room for a cell at the pen, copies the glyph's coverage
 * into the alpha channel, appends the table block and moves the pen on. Texture and table agree
 * because both use the same pen and cell size. The image is written last, once all cells have
 * found room.
 */
#include "Font.h"

#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "TgaWriter.h"

namespace {

constexpr int ATLAS_WIDTH = 512;
constexpr int ATLAS_HEIGHT = 256;
constexpr int FONT_PIXELS = 20;  // ascent to descent
constexpr int PAD = 2;           // above and below the glyph box in each cell
// 20 + 2 * 2 = 24 pixels. Rows start 25 apart, so ten fit: the tenth ends at 225 + 24 = 249 of
// 256.
constexpr int CELL_HEIGHT = FONT_PIXELS + 2 * PAD;
constexpr float SCREEN_UNITS = 1024.0f;

}  // namespace

void writeBitmapFont(const std::string& ttfPath, const std::string& texturePath,
                     const std::string& tablePath) {
    std::ifstream in(ttfPath, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the font " + ttfPath);
    // The extra parentheses keep this from being parsed as a function declaration. stbtt_fontinfo
    // points into this buffer, so it must outlive all use of font.
    const std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        throw std::runtime_error("not a TrueType font: " + ttfPath);
    }
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    // The descent is normally negative, so the difference is the full height. With 1900 and -500
    // the scale is 20 / 2400 and the baseline lies at 2 + 16 = 18.
    const float scale = static_cast<float>(FONT_PIXELS) / static_cast<float>(ascent - descent);
    const int baseline = PAD + static_cast<int>(std::lround(static_cast<float>(ascent) * scale));

    Image atlas(ATLAS_WIDTH, ATLAS_HEIGHT);
    // White everywhere, so filtering at a glyph's edge blends only alpha and brings in no dark
    // fringe.
    for (auto& p : atlas.pixels) p = Color{1, 1, 1, 0};

    std::ofstream table(tablePath);
    if (!table) throw std::runtime_error("cannot write " + tablePath);
    table << "// Bitmap font: one block per character code, sizes in 1/1024 of the screen,\n"
             "// texture coordinates with the first row at the top.\n";

    int penX = 0, penY = 0;
    std::vector<unsigned char> glyph;
    for (int code = 32; code <= 126; ++code) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, code, &advance, &bearing);
        const int cellWidth = std::max(1, static_cast<int>(std::lround(static_cast<float>(advance) * scale)));
        // A cell may end exactly at 512. The spare pixel after each cell and row keeps neighbours
        // apart.
        if (penX + cellWidth > ATLAS_WIDTH) {
            penX = 0;
            penY += CELL_HEIGHT + 1;
        }
        if (penY + CELL_HEIGHT > ATLAS_HEIGHT) throw std::runtime_error("font atlas too small");

        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&font, code, scale, scale, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // A space has an empty box: it draws nothing but still gets a cell and a block.
        if (w > 0 && h > 0) {
            glyph.assign(static_cast<size_t>(w * h), 0);
            stbtt_MakeCodepointBitmap(&font, glyph.data(), w, h, w, scale, scale, code);
            for (int gy = 0; gy < h; ++gy) {
                for (int gx = 0; gx < w; ++gx) {
                    // The box is relative to the baseline with y downwards: y0 = -14 and baseline
                    // 18 start the ink at row 4.
                    const int cx = x0 + gx, cy = baseline + y0 + gy;
                    if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= CELL_HEIGHT) continue;  // ink outside its cell
                    atlas.at(penX + cx, penY + cy).a =
                        static_cast<float>(glyph[static_cast<size_t>(gy * w + gx)]) / 255.0f;
                }
            }
        }

        char block[512];
        std::snprintf(block, sizeof block,
                      "Section Character #%d\n{\n"
                      "    Float Width = %.10f\n"
                      "    Float Height = %.10f\n"
                      "    Vector2 MinCoord = (%.8f, %.8f)\n"
                      "    Vector2 MaxCoord = (%.8f, %.8f)\n}\n",
                      code, static_cast<double>(cellWidth) / SCREEN_UNITS,
                      static_cast<double>(CELL_HEIGHT) / SCREEN_UNITS,
                      static_cast<double>(penX) / ATLAS_WIDTH, static_cast<double>(penY) / ATLAS_HEIGHT,
                      static_cast<double>(penX + cellWidth) / ATLAS_WIDTH,
                      static_cast<double>(penY + CELL_HEIGHT) / ATLAS_HEIGHT);
        table << block;
        penX += cellWidth + 1;
    }
    // The shapes live in alpha alone, hence 32 bits. The top-left origin matches the table's
    // coordinates.
    writeTga(texturePath, atlas, {32, TgaOrigin::TopLeft, true});
}
