/*
 * Makes repeatable noise from integer hashes, with no stored state. lattice turns a grid point and
 * a seed into a number, value2 and value3 blend the surrounding points, and the fractal sums add
 * octaves of those at doubled frequency and halved weight. Results depend only on the arguments,
 * so changing a constant or seed step here changes whatever is generated from it.
 */
#pragma once

#include <cmath>
#include <cstdint>

// Deterministic hash noise: the same numbers on every machine and run.
namespace noise {

// Unsigned arithmetic wraps by definition. Each step can be undone, so different inputs never
// collide.
inline std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

inline std::uint32_t hash3(int x, int y, int z, std::uint32_t seed) {
    // The casts let negative coordinates wrap in a defined way. Hashing the seed first spreads
    // nearby seeds across all bits.
    return hash(static_cast<std::uint32_t>(x) * 0x8da6b343U ^ static_cast<std::uint32_t>(y) * 0xd8163841U ^
                static_cast<std::uint32_t>(z) * 0xcb1ab31fU ^ hash(seed));
}

// A value in [0, 1) for an integer lattice point.
inline float lattice(int x, int y, int z, std::uint32_t seed) {
    // 24 bits fit a float exactly, so the largest result, 16777215 / 16777216, stays below 1.
    return static_cast<float>(hash3(x, y, z, seed) & 0xffffffU) / 16777216.0f;
}

// The slope is zero at 0 and 1, which hides the lattice lines when cells are blended.
inline float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// 0 below a, 1 above b, smooth between (as GLSL's smoothstep).
inline float smoothstep(float a, float b, float x) {
    // a and b must differ.
    const float t = (x - a) / (b - a);
    return smooth(t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
}

inline int wrap(int v, int period) {
    if (period <= 0) return v;
    // The remainder takes the sign of v: -1 with period 8 gives -1, then 7.
    const int m = v % period;
    return m < 0 ? m + period : m;
}

// Value noise in [0, 1]; with a period > 0 it tiles in x and y with that period.
inline float value2(float x, float y, std::uint32_t seed, int period = 0) {
    // floor, not a plain cast, so that -0.3 falls in cell -1 with fraction 0.7.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    // With period 8, x = 7.5 blends points 7 and 0, which closes the tile.
    auto at = [&](int ix, int iy) { return lattice(wrap(ix, period), wrap(iy, period), 0, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

inline float value3(float x, float y, float z, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
              z0 = static_cast<int>(std::floor(z));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0)),
                fz = smooth(z - static_cast<float>(z0));
    float corners[2][2][2];
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) corners[i][j][k] = lattice(x0 + i, y0 + j, z0 + k, seed);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    // The digits stand for y and z; x is blended first, then y, then z.
    const float x00 = lerp(corners[0][0][0], corners[1][0][0], fx);
    const float x10 = lerp(corners[0][1][0], corners[1][1][0], fx);
    const float x01 = lerp(corners[0][0][1], corners[1][0][1], fx);
    const float x11 = lerp(corners[0][1][1], corners[1][1][1], fx);
    return lerp(lerp(x00, x10, fy), lerp(x01, x11, fy), fz);
}

// Fractal sums, normalised to [0, 1].
inline float fbm2(float x, float y, int octaves, std::uint32_t seed, int period = 0) {
    float sum = 0, amplitude = 1, total = 0;
    // octaves must be at least 1, or the final division is 0 / 0.
    for (int o = 0; o < octaves; ++o) {
        sum += value2(x, y, seed + static_cast<std::uint32_t>(o) * 101U, period) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so each octave repeats over the same span; zero
        // stays zero and never tiles.
        period *= 2;
    }
    return sum / total;
}

// The octaves of value3, each passed through shape before it is summed.
template <class Shape>
float octaves3(float x, float y, float z, int octaves, std::uint32_t seed, Shape shape) {
    float sum = 0, amplitude = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // The result stays in 0 to 1 only if shape does. Each octave gets its own seed, so the
        // layers do not repeat one another.
        sum += shape(value3(x, y, z, seed + static_cast<std::uint32_t>(o) * 101U)) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        z *= 2;
    }
    return sum / total;
}

inline float fbm3(float x, float y, float z, int octaves, std::uint32_t seed) {
    return octaves3(x, y, z, octaves, seed, [](float v) { return v; });
}

// Each octave folded about its middle and squared: sharp crests, round valleys.
inline float ridged3(float x, float y, float z, int octaves, std::uint32_t seed) {
    return octaves3(x, y, z, octaves, seed, [](float v) {
        // 0.5 gives the crest at 1, 0.25 gives 0.5 and squares to 0.25, and both 0 and 1 give 0.
        const float fold = 1.0f - std::abs(2.0f * v - 1.0f);
        return fold * fold;
    });
}

}  // namespace noise
