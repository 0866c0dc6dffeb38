// The program's icon: the castle dark against the sky and over the moat,
// inside a rounded square whose corners are clear.
#include <gtest/gtest.h>

#include "Icon.h"

namespace {

float luma(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

TEST(Icon, TheCastleStandsDarkBetweenSkyAndMoatInsideClearCorners) {
    const Image icon = programIcon(128);
    ASSERT_EQ(icon.width, 128);
    ASSERT_EQ(icon.height, 128);
    // Clear outside the rounded corners, opaque inside, half covered on the curve's edge.
    for (const auto& [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {3, 3}}) {
        EXPECT_EQ(icon.at(x, y).a, 0.0f) << x << "," << y;
    }
    for (const auto& [x, y] : {std::pair{64, 64}, {0, 64}, {64, 0}, {127, 64}}) {
        EXPECT_EQ(icon.at(x, y).a, 1.0f) << x << "," << y;
    }
    const Color sky = icon.at(20, 12), keep = icon.at(64, 60), moat = icon.at(10, 100), sun = icon.at(94, 24);
    EXPECT_GT(sky.b, sky.r) << "a blue sky above";
    EXPECT_LT(luma(keep), 0.25f) << "the keep's stone is dark";
    EXPECT_GT(luma(sky), luma(keep) + 0.1f);
    EXPECT_GT(moat.b, moat.r) << "the moat is water";
    EXPECT_GT(moat.g, moat.r);
    EXPECT_GT(luma(sun), 0.85f) << "the light";
    EXPECT_GT(luma(icon.at(100, 24)), 0.85f) << "the light's disc, 12 of the 256 units from its middle";
    EXPECT_LT(luma(icon.at(112, 24)), 0.85f) << "its glow, beyond the disc";
    // The same pixels at every size: the picture is drawn on one square of its own units.
    const Image large = programIcon(256);
    EXPECT_NEAR(large.at(128, 120).r, keep.r, 0.02f);
    EXPECT_NEAR(large.at(188, 48).g, sun.g, 0.02f);
}

}  // namespace
