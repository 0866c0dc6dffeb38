/*
 * Computes square surface images pixel by pixel from formulas and seeded noise, with no input
 * files. Each painter hands a per-pixel function to a shared loop, which builds the image and
 * returns it by value; no state survives between calls, so the order of calls does not matter.
 * Where a texture is to repeat, its coordinates span a whole number of the periods given to the
 * noise, or are wrapped at the edge. The stone colour and its relief draw on one block layout, so
 * they line up only when made at the same size.
 */
#include "Textures.h"

#include <cmath>

#include "Noise.h"

namespace textures {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Ashlar layout shared by the stone colour and its height map: rows of blocks of
// varying length, each row shifted; returns the distance to the nearest joint in
// pixels and a per-block random value.
struct BlockSample {
    float edgeDistance;
    float blockValue;
};

// Walks the blocks of one row from its left end until it reaches the one that holds the pixel. The
// size must be at least 8, or the row height is zero and the division fails; a multiple of 8 gives
// exactly eight full rows.
BlockSample ashlar(int size, int x, int y) {
    const int rows = 8;
    const int rowHeight = size / rows;
    const int row = y / rowHeight;
    const int inRowY = y % rowHeight;
    // Block boundaries of this row: cumulative widths that wrap at the texture size.
    const int shift = static_cast<int>(noise::lattice(row, 0, 0, 11) * static_cast<float>(size));
    // The shift moves the sampling position, not the blocks, so a block that leaves the image on
    // one side continues on the other.
    const int local = noise::wrap(x + shift, size);
    int start = 0, index = 0, width = 0;
    while (true) {
        // At size 512 a random value of 0.5 gives 64 + 32 = 96 pixels. The value depends on row
        // and index alone, so all pixels of a block find the same width.
        width = size / 8 + static_cast<int>(noise::lattice(row, index, 1, 12) * static_cast<float>(size / 8));
        // This also ends the loop, since the closing block reaches the full size and the wrapped
        // position lies below it. That block may be narrower than the others: starting at 480 of
        // 512 it gets 32 pixels.
        if (start + width >= size) width = size - start;  // the last block closes the row
        if (local < start + width) break;
        start += width;
        ++index;
    }
    // The - 1 makes the first and the last pixel of a block both count as distance 0, so a joint
    // is drawn evenly from the two blocks that meet there.
    const float dx = static_cast<float>(std::min(local - start, start + width - 1 - local));
    const float dy = static_cast<float>(std::min(inRowY, rowHeight - 1 - inRowY));
    return {std::min(dx, dy), noise::lattice(row, index, 2, 13)};
}

Image fromFunction(int size, const auto& shade) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.at(x, y) = shade(x, y);
    return image;
}

}  // namespace

Image stone(int size) {
    return fromFunction(size, [&](int x, int y) {
        const BlockSample block = ashlar(size, x, y);
        // The image spans 16 units, the same number given to fbm2 as its last argument; the
        // stain's quarter scale spans 4 and passes 4. Change a scale and its period together, or a
        // seam appears at the edge.
        const float u = static_cast<float>(x) / static_cast<float>(size) * 16.0f;
        const float v = static_cast<float>(y) / static_cast<float>(size) * 16.0f;
        const float grain = noise::fbm2(u, v, 4, 21, 16);
        const float stain = noise::fbm2(u * 0.25f, v * 0.25f, 3, 22, 4);
        const Color warm{0.62f, 0.58f, 0.52f, 1}, cool{0.50f, 0.51f, 0.52f, 1};
        Color c = mix(cool, warm, block.blockValue);
        c = scaled(c, 0.78f + 0.32f * grain - 0.12f * stain);
        // Mortar fades out over 3 pixels from the joint. The width is in pixels, not a share of
        // the image, so joints look finer on a larger texture.
        const float mortar = 1.0f - noise::smooth(clamp01(block.edgeDistance / 3.0f));
        return mix(c, Color{0.30f, 0.29f, 0.27f, 1}, mortar);
    });
}

Image stoneHeight(int size) {
    return fromFunction(size, [&](int x, int y) {
        const BlockSample block = ashlar(size, x, y);
        const float u = static_cast<float>(x) / static_cast<float>(size) * 16.0f;
        const float v = static_cast<float>(y) / static_cast<float>(size) * 16.0f;
        // The bevel rises over 6 pixels, twice the reach of the mortar colour, so the rounding
        // carries on over the visible edge of the stone. Joints lie near 0.15, block tops near
        // 0.85, with the grain added to both.
        const float bevel = noise::smooth(clamp01(block.edgeDistance / 6.0f));
        const float h = 0.15f + 0.7f * bevel + 0.15f * noise::fbm2(u, v, 4, 23, 16);
        return Color{h, h, h, 1};
    });
}

Image roofTiles(int size) {
    const int rows = 16, columns = 16;
    const float tileW = static_cast<float>(size) / columns, tileH = static_cast<float>(size) / rows;
    return fromFunction(size, [&](int x, int y) {
        const int row = static_cast<int>(static_cast<float>(y) / tileH);
        // Odd rows move by half a tile, so the gaps of one row fall on the middles of the next.
        const float offset = (row % 2) ? tileW * 0.5f : 0.0f;
        const float fx = std::fmod(static_cast<float>(x) + offset, tileW) / tileW;
        const float fy = std::fmod(static_cast<float>(y), tileH) / tileH;
        // The remainder joins the tile cut by the image edge. At size 512 in an odd row, x = 500
        // gives 516 / 32 = 16, which becomes column 0, the same as x = 10, so both halves share
        // one tone.
        const int column = static_cast<int>((static_cast<float>(x) + offset) / tileW) % columns;
        // Rounded lower edge, darker towards the overlap above.
        const float edge = std::abs(fx - 0.5f) * 2.0f;
        // The tile ends at fy = 1 in its middle and at 0.75 at its sides, along an arc: at edge =
        // 0.6 the root is 0.8 and the limit 0.95. Beyond it only the dark backing colour shows.
        const float rounded = fy > 0.75f + 0.25f * std::sqrt(clamp01(1.0f - edge * edge)) ? 0.0f : 1.0f;
        const float tone = noise::lattice(row, column, 0, 31);
        Color c = mix(Color{0.55f, 0.20f, 0.12f, 1}, Color{0.68f, 0.32f, 0.18f, 1}, tone);
        c = scaled(c, (0.55f + 0.45f * fy) * (0.85f + 0.15f * noise::fbm2(static_cast<float>(x) / 16.0f, static_cast<float>(y) / 16.0f, 3, 32, size / 16)));
        const float gap = (fx < 0.04f || fx > 0.96f) ? 0.4f : 1.0f;
        return mix(Color{0.18f, 0.08f, 0.05f, 1}, c, rounded * gap);
    });
}

Image wood(int size) {
    return fromFunction(size, [&](int x, int y) {
        const int planks = 8;
        const int plank = x * planks / size;
        const float u = static_cast<float>(x) / static_cast<float>(size);
        const float v = static_cast<float>(y) / static_cast<float>(size);
        // The span of 8 along u is four whole periods of 2, and v spans one, so the bending of the
        // grain still meets at the edges.
        const float warp = noise::fbm2(u * 8.0f, v * 2.0f, 3, 41, 2) * 3.0f;
        // The sine repeats every 2 units, which makes 32 rings across the image, four to a plank.
        // The term with the plank number shifts the pattern so that grain does not run on from one
        // plank into the next.
        const float rings = 0.5f + 0.5f * std::sin((u * 64.0f + warp + static_cast<float>(plank) * 1.7f) * kPi);
        const float tone = noise::lattice(plank, 0, 0, 42);
        Color c = mix(Color{0.36f, 0.22f, 0.11f, 1}, Color{0.52f, 0.34f, 0.18f, 1}, 0.6f * rings + 0.4f * tone);
        // The remainder is the pixel's place in its plank times 8, so the test darkens the first
        // two pixels: at size 512, x = 65 gives 520 % 512 = 8, below 16.
        const float seam = (x * planks) % size < planks * 2 ? 0.45f : 1.0f;
        return scaled(c, seam);
    });
}

Image grass(int size) {
    // Patches no larger than a quarter of the texture, and faint: a repeat
    // that stands out of its neighbours is what the eye joins into rows.
    return fromFunction(size, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(size) * 8.0f;
        const float v = static_cast<float>(y) / static_cast<float>(size) * 8.0f;
        // Pulls the noise toward 0.5 to keep the patches faint: 0.9 becomes 0.5 + 0.45 * 0.4 =
        // 0.68.
        const float patches = 0.5f + 0.45f * (noise::fbm2(u * 0.5f, v * 0.5f, 3, 51, 4) - 0.5f);
        const float blades = noise::fbm2(u * 8.0f, v * 8.0f, 2, 52, 64);
        Color c = mix(Color{0.21f, 0.30f, 0.13f, 1}, Color{0.33f, 0.42f, 0.19f, 1}, patches);
        c = scaled(c, 0.78f + 0.40f * blades);
        // Dry spots begin where the noise passes 0.62 and are full at 0.87; even then they tint
        // the grass by only 30 percent.
        const float dry = clamp01((noise::fbm2(u, v, 3, 53, 8) - 0.62f) * 4.0f);
        return mix(c, Color{0.45f, 0.43f, 0.27f, 1}, dry * 0.3f);
    });
}

Image cobbles(int size) {
    // Cells of a jittered grid; each pixel belongs to the nearest cell point.
    const int cells = 12;
    const float cell = static_cast<float>(size) / cells;
    return fromFunction(size, [&](int x, int y) {
        const float px = static_cast<float>(x) / cell, py = static_cast<float>(y) / cell;
        const int cx = static_cast<int>(px), cy = static_cast<int>(py);
        float best = 1e9f, second = 1e9f, id = 0;
        // A cell's point may lie nearer to a pixel of the next cell than that cell's own, so the
        // eight neighbours are searched too.
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) {
                const int gx = cx + i, gy = cy + j;
                // Random values use the wrapped cell, positions the unwrapped one. At the left
                // edge gx = -1 takes the jitter of cell 11 yet stays just left of the pixel, so a
                // stone cut by the edge matches its other half.
                const int wx = noise::wrap(gx, cells), wy = noise::wrap(gy, cells);
                const float sx = static_cast<float>(gx) + 0.2f + 0.6f * noise::lattice(wx, wy, 0, 61);
                const float sy = static_cast<float>(gy) + 0.2f + 0.6f * noise::lattice(wx, wy, 1, 61);
                const float d = std::hypot(px - sx, py - sy);
                if (d < best) {
                    // The old nearest must move down before it is overwritten, or the second
                    // distance would be too large and the joint misplaced.
                    second = best;
                    best = d;
                    id = noise::lattice(wx, wy, 2, 62);
                } else if (d < second) {
                    second = d;
                }
            }
        // The two distances are equal on the border between stones, which gives 0, and the joint
        // ends where they differ by a sixth of a cell.
        const float joint = clamp01((second - best) * 6.0f);
        Color c = mix(Color{0.45f, 0.42f, 0.38f, 1}, Color{0.60f, 0.56f, 0.50f, 1}, id);
        c = scaled(c, 0.8f + 0.25f * noise::fbm2(static_cast<float>(x) / 8.0f, static_cast<float>(y) / 8.0f, 3, 63, size / 8));
        return mix(Color{0.22f, 0.20f, 0.16f, 1}, c, noise::smooth(joint));
    });
}

Image waterNormals(int size) {
    // Height from tiling waves and periodic noise, normals from its slopes.
    auto height = [&](int x, int y) {
        const float u = static_cast<float>(noise::wrap(x, size)) / static_cast<float>(size);
        const float v = static_cast<float>(noise::wrap(y, size)) / static_cast<float>(size);
        float h = 0.0f;
        // Whole numbers of waves along u and v make each sine meet itself at the edges; a
        // fractional factor would leave a seam.
        h += 0.35f * std::sin(2 * kPi * (3 * u + 2 * v));
        h += 0.25f * std::sin(2 * kPi * (-2 * u + 5 * v) + 1.3f);
        h += 0.20f * std::sin(2 * kPi * (7 * u - 3 * v) + 0.4f);
        h += 0.9f * (noise::fbm2(u * 8, v * 8, 4, 71, 8) - 0.5f);
        return h;
    };
    return fromFunction(size, [&](int x, int y) {
        const float strength = 2.5f;
        // Differences are taken between pixels two apart and not divided by the image size, so the
        // same waves come out flatter on a larger texture unless the strength grows with it. At
        // the edge, height wraps to the opposite side.
        const float dx = (height(x + 1, y) - height(x - 1, y)) * strength;
        const float dy = (height(x, y + 1) - height(x, y - 1)) * strength;
        const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
        // Scales the vector (-dx, -dy, 1) to unit length and packs -1..1 into 0..1; a flat spot
        // becomes (0.5, 0.5, 1).
        return Color{(-dx / len) * 0.5f + 0.5f, (-dy / len) * 0.5f + 0.5f, (1.0f / len) * 0.5f + 0.5f, 1};
    });
}

Image detail(int size) {
    // A grain of pits and bumps at two scales, periodic across the tile.
    auto height = [&](int x, int y) {
        const float u = static_cast<float>(noise::wrap(x, size)) / static_cast<float>(size);
        const float v = static_cast<float>(noise::wrap(y, size)) / static_cast<float>(size);
        return 0.6f * noise::fbm2(u * 32, v * 32, 3, 131, 32) + 0.4f * noise::fbm2(u * 64, v * 64, 2, 137, 64);
    };
    // Red and green hold the slopes around 0.5, blue the height itself. Blue is corrected in a
    // second pass, because its mean is known only once the whole image is filled.
    Image image = fromFunction(size, [&](int x, int y) {
        const float strength = 6.0f;
        const float dx = (height(x + 1, y) - height(x - 1, y)) * strength;
        const float dy = (height(x, y + 1) - height(x, y - 1)) * strength;
        return Color{dx + 0.5f, dy + 0.5f, height(x, y), 1};
    });
    // Brightness centred on 0.5: far away, where the mip levels average the
    // grain, it leaves the surface as it was (the slopes of a periodic height
    // average to zero by themselves).
    double sum = 0;
    for (const Color& c : image.pixels) sum += c.b;
    const float mean = static_cast<float>(sum / static_cast<double>(image.pixels.size()));
    // With a mean of 0.48, a height of 0.58 becomes 0.5 + 0.1 * 1.6 = 0.66.
    for (Color& c : image.pixels) c.b = 0.5f + (c.b - mean) * 1.6f;
    return image;
}

Image hullWarning(int size) {
    return fromFunction(size, [&](int x, int y) {
        // Diagonal stripes, each an eighth of the size wide. One image width adds eight stripes,
        // an even number, so the colours continue across the edge; the size must be at least 8 to
        // avoid dividing by zero.
        const bool stripe = ((x + y) / (size / 8)) % 2 == 0;
        return stripe ? Color{1.0f, 0.0f, 1.0f, 1} : Color{0.1f, 0.1f, 0.1f, 1};
    });
}

Image cloth(int size, Color base) {
    return fromFunction(size, [&](int x, int y) {
        // A checker of 2 x 2 pixel squares at full and 0.85 brightness stands for the threads.
        const float weave = 0.85f + 0.15f * ((x / 2 + y / 2) % 2 == 0 ? 1.0f : 0.0f);
        const float u = static_cast<float>(x) / static_cast<float>(size) * 8, v = static_cast<float>(y) / static_cast<float>(size) * 8;
        return scaled(base, weave * (0.8f + 0.3f * noise::fbm2(u, v, 3, 81, 8)));
    });
}

Image beard(int size) {
    return fromFunction(size, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(size);
        const float v = static_cast<float>(y) / static_cast<float>(size);
        // Sixteen times finer across u than along v, which draws the noise out into strands
        // running along v.
        const float strands = noise::fbm2(u * 64, v * 4, 3, 91, 0);
        return scaled(Color{0.78f, 0.40f, 0.16f, 1}, 0.6f + 0.6f * strands);
    });
}

Image leather(int size, Color base) {
    return fromFunction(size, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(size) * 16, v = static_cast<float>(y) / static_cast<float>(size) * 16;
        return scaled(base, 0.75f + 0.4f * noise::fbm2(u, v, 4, 101, 16));
    });
}

Image metal(int size, Color base) {
    return fromFunction(size, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(size), v = static_cast<float>(y) / static_cast<float>(size);
        // Streaks run along u here, the noise being 32 times finer across v.
        const float brushed = noise::fbm2(u * 2, v * 64, 3, 111, 0);
        return scaled(base, 0.8f + 0.35f * brushed);
    });
}

Image skin(int size) {
    return fromFunction(size, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(size) * 8, v = static_cast<float>(y) / static_cast<float>(size) * 8;
        return scaled(Color{0.86f, 0.62f, 0.50f, 1}, 0.9f + 0.15f * noise::fbm2(u, v, 3, 121, 8));
    });
}

// Stretches the brightness to the full 0..1 range, with the darkest pixel lowest. The image must
// be at least size pixels each way, and its extremes come from all its pixels, so they have to be
// found before the first height is written.
Image heightFromLuminance(int size, const Image& image) {
    Image out(size, size);
    float lo = 1e9f, hi = -1e9f;
    auto luminance = [](const Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    for (const Color& c : image.pixels) {
        lo = std::min(lo, luminance(c));
        hi = std::max(hi, luminance(c));
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // With extremes 0.2 and 0.7, a brightness of 0.45 gives 0.5. The floor on the divisor
            // keeps an image of one even colour from dividing by zero; it comes out as height 0
            // throughout.
            const float h = (luminance(image.at(x, y)) - lo) / std::max(hi - lo, 1e-6f);
            out.at(x, y) = Color{h, h, h, 1};
        }
    return out;
}

}  // namespace textures
