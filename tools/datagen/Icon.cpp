#include "Icon.h"

#include <stb_image_write.h>

#include <stdexcept>

namespace {

// The picture is drawn on a 256-unit square whatever the icon's size.
constexpr float UNITS = 256.0f;
constexpr float CORNER = 44.0f;
constexpr float HORIZON = 164.0f;  // where the castle stands on the water
constexpr int SAMPLES = 4;         // per pixel side: the edges are smoothed

constexpr Color SKY_TOP{0.10f, 0.20f, 0.45f, 1};
constexpr Color SKY_LOW{0.95f, 0.68f, 0.42f, 1};
constexpr Color SUN{1.00f, 0.93f, 0.70f, 1};
constexpr Color STONE{0.16f, 0.16f, 0.22f, 1};
constexpr Color ROOF{0.55f, 0.17f, 0.12f, 1};
constexpr Color GATE{0.05f, 0.04f, 0.05f, 1};
constexpr Color WATER_NEAR{0.10f, 0.33f, 0.42f, 1};
constexpr Color WATER_FAR{0.30f, 0.56f, 0.64f, 1};

struct Box {
    float left, top, right, bottom;
    bool holds(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A wall or tower with merlons along its top: teeth `tooth` wide, as high, with gaps as wide.
bool battlemented(const Box& body, float tooth, float x, float y) {
    if (body.holds(x, y)) return true;
    if (x < body.left || x >= body.right || y < body.top - tooth || y >= body.top) return false;
    return static_cast<int>((x - body.left) / tooth) % 2 == 0;
}

constexpr Box WALL{.left = 52, .top = 112, .right = 204, .bottom = HORIZON};
constexpr Box LEFT_TOWER{.left = 36, .top = 80, .right = 76, .bottom = HORIZON};
constexpr Box RIGHT_TOWER{.left = 180, .top = 80, .right = 220, .bottom = HORIZON};
constexpr Box KEEP{.left = 106, .top = 66, .right = 150, .bottom = HORIZON};
constexpr Box GATEWAY{.left = 116, .top = 134, .right = 140, .bottom = HORIZON};

enum class Part { Clear, Sky, Sun, Stone, Roof, Gate, Water };

Part castlePart(float x, float y) {
    // The keep's pointed roof, from the keep's top to its tip.
    const float tipY = 26, halfBase = (KEEP.right - KEEP.left) / 2 + 4, middle = (KEEP.left + KEEP.right) / 2;
    if (y >= tipY && y < KEEP.top) {
        const float half = halfBase * (y - tipY) / (KEEP.top - tipY);
        if (x >= middle - half && x < middle + half) return Part::Roof;
    }
    // The gate's arch: a half disc on its doorway.
    const float gateMiddle = (GATEWAY.left + GATEWAY.right) / 2, gateRadius = (GATEWAY.right - GATEWAY.left) / 2;
    const float dx = x - gateMiddle, dy = y - GATEWAY.top;
    if (GATEWAY.holds(x, y) || (y < GATEWAY.top && dx * dx + dy * dy < gateRadius * gateRadius)) return Part::Gate;
    if (battlemented(WALL, 10, x, y) || battlemented(LEFT_TOWER, 8, x, y) || battlemented(RIGHT_TOWER, 8, x, y) ||
        KEEP.holds(x, y))
        return Part::Stone;
    return Part::Clear;
}

Color sampleAt(float x, float y) {
    // Outside the rounded square: clear.
    const float cx = std::clamp(x, CORNER, UNITS - CORNER), cy = std::clamp(y, CORNER, UNITS - CORNER);
    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > CORNER * CORNER) return {0, 0, 0, 0};
    if (y >= HORIZON) {
        // The moat: the castle mirrored and darkened, between ripples of the sky's light.
        const float depth = (y - HORIZON) / (UNITS - HORIZON);
        Color water = mix(WATER_FAR, WATER_NEAR, depth);
        const Part mirrored = castlePart(x, 2 * HORIZON - y);
        if (mirrored != Part::Clear) water = mix(water, STONE, 0.75f);
        const float ripple = std::sin(y * 0.9f) * std::sin(x * 0.07f + y * 0.3f);
        if (ripple > 0.85f) water = mix(water, SKY_LOW, 0.5f);
        return water;
    }
    switch (castlePart(x, y)) {
    case Part::Roof: return ROOF;
    case Part::Gate: return GATE;
    case Part::Stone: return STONE;
    default: break;
    }
    // The orbiting light low in the sky, with its glow.
    const float sx = x - 188, sy = y - 48, distance = std::sqrt(sx * sx + sy * sy);
    const Color sky = mix(SKY_TOP, SKY_LOW, std::clamp(y / HORIZON, 0.0f, 1.0f));
    if (distance < 18) return SUN;
    return mix(sky, SUN, std::clamp(1.0f - (distance - 18) / 30, 0.0f, 1.0f) * 0.45f);
}

}  // namespace

Image programIcon(int side) {
    Image icon(side, side);
    const float unit = UNITS / static_cast<float>(side * SAMPLES);
    for (int py = 0; py < side; ++py) {
        for (int px = 0; px < side; ++px) {
            // Colours summed weighted by their cover, so that clear samples leave no dark fringe.
            Color sum{0, 0, 0, 0};
            for (int s = 0; s < SAMPLES * SAMPLES; ++s) {
                const float x = (static_cast<float>(px * SAMPLES + s % SAMPLES) + 0.5f) * unit;
                const float y = (static_cast<float>(py * SAMPLES + s / SAMPLES) + 0.5f) * unit;
                const Color c = sampleAt(x, y);
                sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
            }
            const float cover = sum.a;
            icon.at(px, py) = cover > 0 ? Color{sum.r / cover, sum.g / cover, sum.b / cover, cover / (SAMPLES * SAMPLES)}
                                        : Color{0, 0, 0, 0};
        }
    }
    return icon;
}

void writeProgramIcon(const std::string& path, int side) {
    const std::vector<std::uint8_t> pixels = programIcon(side).rgba8();
    if (stbi_write_png(path.c_str(), side, side, 4, pixels.data(), side * 4) == 0) {
        throw std::runtime_error("cannot write the icon " + path);
    }
}
