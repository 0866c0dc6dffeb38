/*
 * Holds a picture as float colours in one row-major vector, which generators fill through at or
 * pixels and rgba8 turns into bytes.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// An RGBA image with float channels in 0..1, row 0 at the top.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// t is not clamped, so values outside 0 to 1 extrapolate.
inline Color mix(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}
// Alpha stays as it is; only the colour is scaled.
inline Color scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

class Image {
public:
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    int width;
    int height;
    std::vector<Color> pixels;

    // No bounds check: x and y must lie inside the image.
    Color& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Color& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    // 8-bit channels, clamped and rounded, top row first.
    std::vector<std::uint8_t> rgba8() const {
        std::vector<std::uint8_t> out(pixels.size() * 4);
        auto q = [](float v) {
            // Clamping first keeps the cast in range: 1.3 gives 255, and 0.5 gives 127.5, rounded
            // to 128.
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        for (size_t i = 0; i < pixels.size(); ++i) {
            out[4 * i] = q(pixels[i].r);
            out[4 * i + 1] = q(pixels[i].g);
            out[4 * i + 2] = q(pixels[i].b);
            out[4 * i + 3] = q(pixels[i].a);
        }
        return out;
    }
};
