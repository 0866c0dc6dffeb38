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

float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color lerp(Color a, Color b, float t) { return mix(a, b, std::clamp(t, 0.0f, 1.0f)); }

// The whole panorama as a function of the viewing direction.
Color panorama(V3 d) {
    d = normalized(d);
    const float elevation = std::asin(std::clamp(d.y, -1.0f, 1.0f));
    const float azimuth = std::atan2(d.x, -d.z);
    const float ca = std::cos(azimuth), sa = std::sin(azimuth);

    // Sky: a gradient from the hazy horizon to a deep zenith, a sun glow, clouds.
    const float t = std::clamp(elevation / 1.5707964f, 0.0f, 1.0f);
    Color sky = lerp(Color{0.80f, 0.86f, 0.93f, 1}, Color{0.20f, 0.40f, 0.74f, 1}, std::pow(t, 0.6f));
    const V3 sun = normalized({0.45f, 0.42f, -0.79f});
    const float sunDot = std::max(dot(d, sun), 0.0f);
    sky = lerp(sky, Color{1.0f, 0.96f, 0.85f, 1}, std::pow(sunDot, 12.0f) * 0.35f + std::pow(sunDot, 400.0f));
    if (d.y > -0.05f) {
        const float k = 1.0f / (d.y + 0.18f);
        const float cx = d.x * k * 1.6f, cz = d.z * k * 1.6f;
        const float density = noise::fbm3(cx, cz, 3.7f, 5, 201);
        const float cover = smoothstep(0.52f, 0.70f, density) * smoothstep(-0.02f, 0.15f, d.y);
        const float shade = 0.78f + 0.22f * noise::fbm3(cx * 2.0f + 4.0f, cz * 2.0f, 1.0f, 3, 202);
        sky = lerp(sky, scaled(Color{1.0f, 1.0f, 1.0f, 1}, shade), cover * 0.9f);
    }

    // Far snowy range and a nearer, darker range with forests, both periodic in azimuth.
    const float ridge = 1.0f - std::abs(2.0f * noise::fbm3(ca * 4.0f, sa * 4.0f, 0.5f, 4, 211) - 1.0f);
    const float far = 0.05f + 0.20f * std::pow(ridge, 2.0f) + 0.06f * noise::fbm3(ca * 11.0f, sa * 11.0f, 1.0f, 3, 212);
    const float nearRange = 0.012f + 0.035f * noise::fbm3(ca * 3.5f, sa * 3.5f, 2.5f, 4, 213);
    Color color = sky;
    if (elevation < far) {
        const float rock = noise::fbm3(ca * 40.0f, sa * 40.0f, elevation * 60.0f, 4, 214);
        const float height = elevation / far;  // 0 at the horizon, 1 at the ridge
        const bool snow = height > 0.55f - 0.25f * rock;
        // Slopes facing the sun (east of south here) are lit, the others in shade.
        const float slope = noise::fbm3(ca * 18.0f, sa * 18.0f, elevation * 25.0f, 3, 215);
        const float light = 0.65f + 0.55f * slope;
        Color mountain = snow ? lerp(Color{0.55f, 0.62f, 0.76f, 1}, Color{1.0f, 1.0f, 1.0f, 1}, (slope - 0.3f) * 1.8f)
                              : scaled(lerp(Color{0.30f, 0.31f, 0.36f, 1}, Color{0.46f, 0.45f, 0.46f, 1}, rock), light);
        color = lerp(mountain, Color{0.72f, 0.79f, 0.88f, 1}, 0.22f * (1.0f - height));
    }
    if (elevation < nearRange) {
        const float trees = noise::fbm3(ca * 60.0f, sa * 60.0f, elevation * 80.0f, 3, 216);
        // The green of the castle's meadow seen from afar, so that the land runs
        // on into these hills without a dark band where the terrain ends.
        Color hill = lerp(Color{0.36f, 0.52f, 0.19f, 1}, Color{0.46f, 0.63f, 0.25f, 1}, trees);
        color = lerp(hill, Color{0.55f, 0.62f, 0.66f, 1}, 0.15f);
    }
    if (elevation < 0.0f) {
        // The valley floor below the horizon, the same meadow green.
        const float meadow = noise::fbm3(d.x * 6.0f, d.z * 6.0f, d.y * 6.0f, 4, 217);
        Color ground = lerp(Color{0.36f, 0.52f, 0.19f, 1}, Color{0.46f, 0.62f, 0.25f, 1}, meadow);
        color = lerp(color, ground, smoothstep(0.0f, -0.08f, elevation));
    }
    color.a = 1.0f;
    return color;
}

}  // namespace

const char* faceName(int slot) { return frames[slot].name; }

Image face(int slot, int size) {
    Image image(size, size);
    auto rows = [&](int first, int step) {
        for (int j = first; j < size; j += step) {
            const float v = 1.0f - (static_cast<float>(j) + 0.5f) / static_cast<float>(size);
            for (int i = 0; i < size; ++i) {
                const float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(size);
                image.at(i, j) = panorama(facePoint(slot, u, v));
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
