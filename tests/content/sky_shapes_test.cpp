// The panorama's shapes, read from the generator's own map of what each
// direction shows: the mountains one band under one crest line, snow on their
// upper slopes, clouds only in the open sky above them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Sky.h"

namespace {

constexpr float TURN = 6.2831853f;
constexpr int COLUMNS = 1440;  // a quarter of a degree each
constexpr int ROWS = 300;
constexpr float TOP = 0.45f;  // radians above the horizon: well over the highest crest

float azimuthOf(int column) { return TURN * (static_cast<float>(column) + 0.5f) / COLUMNS; }
float elevationOf(int row) { return TOP * (static_cast<float>(row) + 0.5f) / ROWS; }

bool isMountain(sky::Surface s) { return s == sky::Surface::Rock || s == sky::Surface::Snow; }

// The horizon strip as a grid of surfaces, row 0 at the horizon.
std::vector<sky::Surface> horizonStrip() {
    std::vector<sky::Surface> strip(static_cast<size_t>(COLUMNS) * ROWS);
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            strip[static_cast<size_t>(row) * COLUMNS + column] = sky::surfaceAt(azimuthOf(column), elevationOf(row));
        }
    }
    return strip;
}

// Four-connected pieces of mountain; the strip wraps round in azimuth.
int mountainPieces(const std::vector<sky::Surface>& strip) {
    std::vector<char> seen(strip.size(), 0);
    int pieces = 0;
    for (size_t start = 0; start < strip.size(); ++start) {
        if (seen[start] || !isMountain(strip[start])) continue;
        ++pieces;
        std::vector<size_t> open{start};
        seen[start] = 1;
        while (!open.empty()) {
            const size_t at = open.back();
            open.pop_back();
            const int row = static_cast<int>(at / COLUMNS), column = static_cast<int>(at % COLUMNS);
            const int next[4][2] = {{row + 1, column}, {row - 1, column}, {row, column + 1}, {row, column - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= ROWS) continue;
                const size_t i = static_cast<size_t>(n[0]) * COLUMNS + static_cast<size_t>((n[1] + COLUMNS) % COLUMNS);
                if (!seen[i] && isMountain(strip[i])) {
                    seen[i] = 1;
                    open.push_back(i);
                }
            }
        }
    }
    return pieces;
}

}  // namespace

TEST(SkyShapes, TheMountainsAreOneBandUnderOneCrestLine) {
    const std::vector<sky::Surface> strip = horizonStrip();
    EXPECT_EQ(mountainPieces(strip), 1);
    int snowColumns = 0, rockColumns = 0;
    float lowest = 1, highest = 0;
    for (int column = 0; column < COLUMNS; ++column) {
        const float crest = sky::crestElevation(azimuthOf(column));
        lowest = std::min(lowest, crest);
        highest = std::max(highest, crest);
        bool snow = false, rock = false;
        for (int row = 0; row < ROWS; ++row) {
            const sky::Surface s = strip[static_cast<size_t>(row) * COLUMNS + column];
            const float elevation = elevationOf(row);
            // Nothing of the range above its crest, no sky below it.
            if (elevation >= crest) {
                EXPECT_FALSE(isMountain(s)) << "column " << column << " row " << row;
            } else {
                EXPECT_TRUE(isMountain(s) || s == sky::Surface::Hill) << "column " << column << " row " << row;
            }
            // Clouds stand clear of the crests.
            if (s == sky::Surface::Cloud) {
                EXPECT_GT(elevation, crest + 0.03f) << "column " << column;
            }
            snow = snow || s == sky::Surface::Snow;
            rock = rock || s == sky::Surface::Rock;
        }
        snowColumns += snow ? 1 : 0;
        rockColumns += rock ? 1 : 0;
    }
    // A range with peaks and passes, rock everywhere and snow on most of it.
    EXPECT_GT(highest - lowest, 0.06f);
    EXPECT_EQ(rockColumns, COLUMNS);
    EXPECT_GT(snowColumns, COLUMNS / 2);
}

// Snow lies no deeper under its range's crest than the crest's slope lets it:
// no white streak hangs down a face below what the slope holds.
TEST(SkyShapes, SnowNeverHangsBelowWhatItsCrestsSlopeHolds) {
    const std::vector<sky::Surface> strip = horizonStrip();
    int snow = 0, beyond = 0;
    for (int column = 0; column < COLUMNS; ++column) {
        const float azimuth = azimuthOf(column);
        for (int row = 0; row < ROWS; ++row) {
            if (strip[static_cast<size_t>(row) * COLUMNS + column] != sky::Surface::Snow) continue;
            ++snow;
            const float elevation = elevationOf(row);
            if (elevation < sky::lowestSnow(azimuth, elevation)) {
                if (++beyond <= 5) ADD_FAILURE() << "snow at azimuth " << azimuth << ", elevation " << elevation;
            }
        }
    }
    EXPECT_GT(snow, COLUMNS);
    EXPECT_EQ(beyond, 0);
}

TEST(SkyShapes, SnowCapsThePeaksAndSlidesOffTheSteepFaces) {
    // Snow only high up, and more of it where the crest line runs level than
    // where it falls steeply: the snow line follows the slope.
    const std::vector<sky::Surface> strip = horizonStrip();
    constexpr float STEP = 0.002f;
    float lowestSnow = 1;
    double snowHeight = 0, rockHeight = 0;
    int snow = 0, rock = 0;
    // Snow rows above the crest's highest fifth, for level and for steep columns.
    int levelSnow = 0, levelRows = 0, steepSnow = 0, steepRows = 0;
    for (int column = 0; column < COLUMNS; ++column) {
        const float azimuth = azimuthOf(column);
        const float crest = sky::crestElevation(azimuth);
        const float rise = std::abs(sky::crestElevation(azimuth + STEP) - sky::crestElevation(azimuth - STEP)) / (2 * STEP);
        for (int row = 0; row < ROWS; ++row) {
            const sky::Surface s = strip[static_cast<size_t>(row) * COLUMNS + column];
            const float elevation = elevationOf(row);
            if (s == sky::Surface::Snow) {
                lowestSnow = std::min(lowestSnow, elevation);
                snowHeight += elevation / crest;
                ++snow;
            } else if (s == sky::Surface::Rock) {
                rockHeight += elevation / crest;
                ++rock;
            }
            if (crest > 0.16f && elevation < crest && elevation > crest - 0.03f) {
                const bool white = s == sky::Surface::Snow;
                if (rise < 0.1f) {
                    levelSnow += white;
                    ++levelRows;
                } else if (rise > 0.4f) {
                    steepSnow += white;
                    ++steepRows;
                }
            }
        }
    }
    ASSERT_GT(snow, 0);
    ASSERT_GT(rock, 0);
    ASSERT_GT(levelRows, 0);
    ASSERT_GT(steepRows, 0);
    const double levelShare = static_cast<double>(levelSnow) / levelRows;
    const double steepShare = static_cast<double>(steepSnow) / steepRows;
    std::printf("snow from %.3f rad up; mean height under the crest: snow %.2f, rock %.2f; "
                "snow under high level crests %.2f, under high steep ones %.2f\n",
                lowestSnow, snowHeight / snow, rockHeight / rock, levelShare, steepShare);
    EXPECT_GT(lowestSnow, 0.08f);
    EXPECT_GT(snowHeight / snow, rockHeight / rock + 0.25);
    EXPECT_GT(levelShare, steepShare + 0.2);
}
