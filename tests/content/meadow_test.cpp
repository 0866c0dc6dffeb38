// The meadow's texture on the land: at its own scale on the moat's banks as
// on the flat, and in repeats that line up in no rows across the land.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "Castle.h"
#include "Textures.h"

namespace {

using castle::TILE;

// The texture's repeats per unit of length along the land, down the south bank of the moat.
TEST(Meadow, TheBanksTakeTheTextureAtItsOwnScale) {
    const float x = castle::CENTER_X;
    double steepest = 0.0;
    for (float z = castle::CENTER_Z + castle::MOAT_INNER; z < castle::CENTER_Z + castle::MOAT_OUTER; z += 2.0f) {
        const float dz = 2.0f;
        const float rise = castle::terrainHeight(x, z + dz) - castle::terrainHeight(x, z);
        const double along = std::hypot(dz, rise);
        const double repeats = castle::meadowCoordinates(x, z + dz).v - castle::meadowCoordinates(x, z).v;
        steepest = std::max(steepest, static_cast<double>(std::abs(rise) / dz));
        // The warp may change the scale a little; a bank three times as long as it is wide may not.
        EXPECT_NEAR(repeats / along * TILE, 1.0, 0.2) << "at z " << z << ", slope " << rise / dz;
    }
    EXPECT_GT(steepest, 2.0) << "the banks are steep";
}

// The land's mesh carries those coordinates at every vertex.
TEST(Meadow, TheLandsMeshIsMappedAsTheMeadowIs) {
    const MeshData land = castle::groundMesh();
    ASSERT_GT(land.vertices.size(), 1000u);
    for (size_t i = 0; i < land.vertices.size(); i += 97) {
        const Vertex& at = land.vertices[i];
        const castle::TextureCoordinates uv = castle::meadowCoordinates(at.position.x, at.position.z);
        EXPECT_NEAR(at.u, uv.u, 1e-3f) << at.position.x << ", " << at.position.z;
        EXPECT_NEAR(at.v, uv.v, 1e-3f) << at.position.x << ", " << at.position.z;
    }
}

// The texture's patches (its colour averaged over an eighth of a repeat) at
// points a few repeats apart on the flat meadow: alike in every repeat, they
// line up into a lattice; the warp makes them unlike.
double patchCorrelation(const std::function<castle::TextureCoordinates(float, float)>& coordinates) {
    static const Image texture = textures::grass(256);
    const auto patch = [&](float x, float z) {
        const castle::TextureCoordinates uv = coordinates(x, z);
        const int px = static_cast<int>((uv.u - std::floor(uv.u)) * 256), py = static_cast<int>((uv.v - std::floor(uv.v)) * 256);
        double sum = 0;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i) sum += texture.at((px + i) % 256, (py + j) % 256).g;
        return sum / (32 * 32);
    };
    std::vector<double> a, b;
    for (float z = 420; z < 900; z += 37)
        for (float x = -900; x < 900; x += 41) {
            a.push_back(patch(x, z));
            b.push_back(patch(x + 3 * TILE, z));
        }
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= static_cast<double>(a.size()), mb /= static_cast<double>(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb), aa += (a[i] - ma) * (a[i] - ma), bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

TEST(Meadow, TheRepeatsOfTheTextureFallIntoNoLattice) {
    // Mapped straight down, every repeat is the one before: the measure sees the lattice.
    EXPECT_GT(patchCorrelation([](float x, float z) { return castle::TextureCoordinates{x / TILE, z / TILE}; }), 0.95);
    EXPECT_LT(patchCorrelation(castle::meadowCoordinates), 0.5);
}

}  // namespace
