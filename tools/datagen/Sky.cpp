#include "Sky.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Noise.h"

namespace sky {

namespace {

struct V3 {
    float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalized(V3 a) { return a * (1.0f / std::sqrt(dot(a, a))); }

// Each face as seen from inside the cube: its centre, the image's right and up.
struct FaceFrame {
    const char* name;
    V3 center, right, up;
};

const FaceFrame frames[FACE_COUNT] = {
    {"up", {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {"down", {0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    {"south", {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
    {"west", {-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {"north", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    {"east", {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
};

// u, v in 0..1 with v = 1 at the top of the image (the textures are read with
// their first row at the bottom, so this is the usual OBJ convention).
V3 facePoint(int slot, float u, float v) {
    const FaceFrame& f = frames[slot];
    return f.center + f.right * (2 * u - 1) + f.up * (2 * v - 1);
}

Color lerp(Color a, Color b, float t) { return mix(a, b, std::clamp(t, 0.0f, 1.0f)); }

// The hills in front of the range, periodic in azimuth like everything here.
float hillTop(float azimuth) {
    return 0.012f + 0.035f * noise::fbm3(std::cos(azimuth) * 3.5f, std::sin(azimuth) * 3.5f, 2.5f, 4, 213);
}

// Three ranges one behind the other, the farthest the highest: each a crest
// line over the azimuth, filled down to the horizon. Seen together their
// union is one band under one crest line; within it the nearer ranges' flanks
// stand against the farther ones' haze.
struct Range {
    float base, rise, frequency;  // crest = base + rise * profile
    int octaves;  // fewer for the nearer, rounder ranges
    std::uint32_t seed;
    float haze;  // how far the air lightens it
    float forest;  // how much of its rock is hidden under forest
};
constexpr Range RANGES[] = {
    {0.075f, 0.150f, 1.9f, 5, 211, 0.40f, 0.0f},
    {0.060f, 0.090f, 3.1f, 4, 221, 0.26f, 0.3f},
    {0.052f, 0.040f, 4.3f, 3, 231, 0.16f, 0.8f},
};
constexpr int RANGE_COUNT = 3;

float rangeCrest(const Range& range, float azimuth) {
    const float profile = noise::ridged3(std::cos(azimuth) * range.frequency, std::sin(azimuth) * range.frequency, 0.5f,
                                 range.octaves, range.seed);
    return range.base + range.rise * std::pow(profile, 1.5f);
}

constexpr float SLOPE_STEP = 0.002f;  // radians of azimuth for the slopes' differences
// Snow lies above this elevation on gentle slopes; steep ones shed it.
constexpr float SNOW_LINE = 0.105f;
// How far under its crest snow lies at most on a flat crest (radians of
// elevation); a flank as steep as the crest line allows holds none, and the
// patches of its edge reach half as far again.
constexpr float SNOW_DEPTH = 0.055f;
constexpr float SNOW_PATCH_REACH = 1.5f;

// The crest line's slope about this azimuth, 0 (flat) to 1 (as steep as a
// flank holds snow on), over a span as wide as a peak's flank: a snowfield's
// edge follows the mountain's shape, not each notch of its crest.
constexpr float FLANK_SPAN = 0.03f;
float crestSlope(const Range& range, float azimuth) {
    const float rise = (rangeCrest(range, azimuth + FLANK_SPAN) - rangeCrest(range, azimuth - FLANK_SPAN)) / (2 * FLANK_SPAN);
    return std::clamp(std::abs(rise) * 2.0f, 0.0f, 1.0f);
}

// The deepest under the crest that snow may lie on this range at this azimuth.
float snowReach(const Range& range, float azimuth) {
    return SNOW_DEPTH * SNOW_PATCH_REACH * (1.0f - crestSlope(range, azimuth));
}

Color skyGradient(float elevation) {
    const float t = std::clamp(elevation / 1.5707964f, 0.0f, 1.0f);
    return lerp(Color{0.80f, 0.86f, 0.93f, 1}, Color{0.20f, 0.40f, 0.74f, 1}, std::pow(t, 0.6f));
}

const Color HORIZON_HAZE{0.72f, 0.79f, 0.88f, 1};
// How far the hills and the valley floor beyond the land are toward the haze:
// as far as the lit effect's air takes the land at its edge (HazeStrength).
constexpr float FAR_HAZE = 0.75f;

// One range's face below its crest. The flank of a peak falls away on both
// sides of it: the crest line's rise along the azimuth is the flank's facing.
// The light orbits high above, so the flanks turned toward increasing azimuth
// are lit and the others in shade, and steep faces shed their snow.
Color rangeColor(const Range& range, float azimuth, float elevation, float crest, Surface& surface) {
    const float ca = std::cos(azimuth), sa = std::sin(azimuth);
    const float depth = (crest - elevation) / std::max(crest, 0.001f);  // 0 at the crest, 1 at the horizon
    // Near the crest the flank turns with the crest line; lower down the
    // faces of many peaks merge, so the rise is taken over a wider span.
    const float step = SLOPE_STEP + 0.05f * depth;
    const float rise = (rangeCrest(range, azimuth + step) - rangeCrest(range, azimuth - step)) / (2 * step);
    const float broken = noise::fbm3(ca * 30.0f, sa * 30.0f, elevation * 45.0f, 3, range.seed + 3) - 0.5f;
    const float facing = std::clamp(-2.5f * rise * (1.0f - 0.5f * depth) + 0.9f * broken, -1.0f, 1.0f);
    const float steepness = std::clamp(std::abs(rise) * 2.0f, 0.0f, 1.0f);
    // Gullies: streaks running down the faces, and the rock's grain.
    const float gully = noise::fbm3(ca * 60.0f, sa * 60.0f, elevation * 25.0f, 3, range.seed + 4);
    const float grain = noise::fbm3(ca * 160.0f, sa * 160.0f, elevation * 200.0f, 2, range.seed + 5);
    const float light = (0.72f + 0.30f * facing) * (0.88f + 0.16f * gully) * (1.0f - 0.20f * depth);
    Color rock = lerp(Color{0.30f, 0.31f, 0.35f, 1}, Color{0.52f, 0.50f, 0.49f, 1}, 0.3f + 0.7f * grain);
    // Forest on the lower slopes of the nearer ranges, thinning upward.
    const float trees = range.forest * noise::smoothstep(0.15f, 0.55f, depth + 0.3f * (gully - 0.5f));
    rock = lerp(rock, Color{0.20f, 0.29f, 0.17f, 1}, trees);
    rock = scaled(rock, light);
    // Snow by altitude and slope: above the snow line, and no deeper under
    // the crest than the crest's slope lets it lie; its edges broken by
    // patches as tall as they are wide (the same noise along the azimuth and
    // the elevation), so that it never hangs down the faces in streaks.
    const float patches = noise::fbm3(ca * 40.0f, sa * 40.0f, elevation * 40.0f, 3, range.seed + 6);
    const float snowLine = SNOW_LINE + 0.05f * steepness + 0.012f * (patches - 0.5f) +
                           0.010f * (noise::fbm3(ca * 8.0f, sa * 8.0f, 3.1f, 3, range.seed + 7) - 0.5f);
    const float deepest = snowReach(range, azimuth) * (0.5f + 0.5f * patches);
    const float below = crest - elevation;
    const float snow = noise::smoothstep(snowLine - 0.002f, snowLine + 0.002f, elevation) *
                       (1.0f - noise::smoothstep(deepest - 0.002f, deepest, below));
    const Color snowColor = lerp(Color{0.66f, 0.73f, 0.86f, 1}, Color{0.97f, 0.97f, 0.99f, 1},
                                 0.55f + 0.45f * facing + 0.1f * (gully - 0.5f));
    surface = snow >= 0.5f ? Surface::Snow : Surface::Rock;
    return lerp(lerp(rock, snowColor, snow), HORIZON_HAZE, range.haze + 0.25f * depth);
}

// Clouds: soft, bright, unshaded, and only in the open sky above the crests.
float cloudCover(V3 d, float elevation, float crest) {
    if (d.y <= 0.0f) return 0.0f;
    const float k = 1.0f / (d.y + 0.18f);
    const float density = noise::fbm3(d.x * k * 1.6f, d.z * k * 1.6f, 3.7f, 5, 201);
    return noise::smoothstep(0.50f, 0.78f, density) * noise::smoothstep(crest + 0.03f, crest + 0.16f, elevation);
}

// The whole panorama as a function of the viewing direction. The sun is not
// painted here: the sky effect draws it where the scene's light stands.
Color panoramaOf(V3 d, Surface& surface) {
    d = normalized(d);
    const float elevation = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    const float azimuth = std::atan2(d.x, -d.z);
    const float crest = crestElevation(azimuth);

    Color color = skyGradient(elevation);
    surface = Surface::Sky;
    const float cover = cloudCover(d, elevation, crest);
    if (cover > 0.0f) {
        const float shade = 0.93f + 0.07f * noise::fbm3(d.x * 5.0f + 4.0f, d.z * 5.0f, 1.0f, 3, 202);
        color = lerp(color, scaled(Color{1.0f, 1.0f, 1.0f, 1}, shade), cover * 0.85f);
        if (cover >= 0.5f) surface = Surface::Cloud;
    }
    // The nearest range that reaches this high is the one in front.
    for (int r = RANGE_COUNT - 1; r >= 0; --r) {
        const float rangeTop = rangeCrest(RANGES[r], azimuth);
        if (elevation < rangeTop) {
            color = rangeColor(RANGES[r], azimuth, elevation, rangeTop, surface);
            break;
        }
    }
    if (elevation < hillTop(azimuth)) {
        const float ca = std::cos(azimuth), sa = std::sin(azimuth);
        const float trees = noise::fbm3(ca * 60.0f, sa * 60.0f, elevation * 80.0f, 3, 216);
        // The green of the castle's meadow seen from afar, so that the land runs
        // on into these hills without a dark band where the terrain ends.
        const Color hill = lerp(Color{0.36f, 0.52f, 0.19f, 1}, Color{0.46f, 0.63f, 0.25f, 1}, trees);
        // As far as the land's own edge and farther: as hazed as the lit
        // effect's air makes the land there (0.75 of the way to the haze from 2200).
        color = lerp(hill, HORIZON_HAZE, FAR_HAZE);
        surface = Surface::Hill;
    }
    if (elevation < 0.0f) {
        // The valley floor below the horizon, the same meadow green.
        const float meadow = noise::fbm3(d.x * 6.0f, d.z * 6.0f, d.y * 6.0f, 4, 217);
        const Color ground = lerp(Color{0.36f, 0.52f, 0.19f, 1}, Color{0.46f, 0.62f, 0.25f, 1}, meadow);
        color = lerp(color, lerp(ground, HORIZON_HAZE, FAR_HAZE), noise::smoothstep(0.0f, -0.08f, elevation));
        if (elevation < -0.04f) surface = Surface::Ground;
    }
    color.a = 1.0f;
    return color;
}

}  // namespace

float lowestSnow(float azimuth, float elevation) {
    // The range in front at this elevation, as the panorama picks it.
    for (int r = RANGE_COUNT - 1; r >= 0; --r) {
        const float crest = rangeCrest(RANGES[r], azimuth);
        if (elevation < crest) return crest - snowReach(RANGES[r], azimuth);
    }
    return elevation;
}

float crestElevation(float azimuth) {
    float crest = 0;
    for (const Range& range : RANGES) crest = std::max(crest, rangeCrest(range, azimuth));
    return crest;
}

Surface surfaceAt(float azimuth, float elevation) {
    Surface surface = Surface::Sky;
    const float y = std::sin(elevation), across = std::cos(elevation);
    panoramaOf({std::sin(azimuth) * across, y, -std::cos(azimuth) * across}, surface);
    return surface;
}

const char* faceName(int slot) { return frames[slot].name; }

Image face(int slot, int size) {
    Image image(size, size);
    auto rows = [&](int first, int step) {
        for (int j = first; j < size; j += step) {
            const float v = 1.0f - (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
            for (int i = 0; i < size; ++i) {
                const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
                Surface surface;
                image.at(i, j) = panoramaOf(facePoint(slot, u, v), surface);
            }
        }
    };
    // Every pixel depends on its direction alone, so interleaved rows on all
    // cores give the same image as one loop, only sooner.
    const int workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back(rows, w, workers);
    rows(0, workers);
    for (std::thread& t : threads) t.join();
    return image;
}

void writeObj(const std::string& objPath, const std::string& mtlName, const std::string& mtlPath,
              float halfSize) {
    std::ofstream mtl(mtlPath);
    mtl << "# sky box material\nnewmtl sky\nKa 1.000000 1.000000 1.000000\n"
           "Kd 1.000000 1.000000 1.000000\nKs 0.000000 0.000000 0.000000\nNs 1.000000\n";
    std::ofstream obj(objPath);
    if (!obj || !mtl) throw std::runtime_error("cannot write the sky box files");
    obj << "# sky box: one quad per face, listed up, down, south, west, north, east\n";
    obj << "mtllib " << mtlName << "\n";
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    char line[160];
    for (int slot = 0; slot < FACE_COUNT; ++slot) {
        for (const auto& c : corners) {
            const V3 p = facePoint(slot, c[0], c[1]) * halfSize;
            std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
            obj << line;
        }
    }
    for (int slot = 0; slot < FACE_COUNT; ++slot) {
        for (const auto& c : corners) {
            std::snprintf(line, sizeof line, "vt %.4f %.4f\n", c[0], c[1]);
            obj << line;
        }
    }
    for (int slot = 0; slot < FACE_COUNT; ++slot) {
        const V3 n = frames[slot].center * -1.0f;  // facing the viewer inside
        for (int corner = 0; corner < 4; ++corner) {
            std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
            obj << line;
        }
    }
    obj << "usemtl sky\n";
    for (int slot = 0; slot < FACE_COUNT; ++slot) {
        // Two triangles, counter-clockwise as seen from inside; position, texture
        // coordinate and normal share one index.
        const int b = slot * 4 + 1;
        const int triangles[2][3] = {{b, b + 1, b + 2}, {b, b + 2, b + 3}};
        for (const auto& t : triangles) {
            std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", t[0], t[0], t[0], t[1],
                          t[1], t[1], t[2], t[2], t[2]);
            obj << line;
        }
    }
}

}  // namespace sky
