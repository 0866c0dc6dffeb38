// Shadows in a small scene: a block floating over a plane.
#include <gtest/gtest.h>

#include "render/frame_fixture.h"

class Shadows : public FrameFixture {};

TEST_F(Shadows, PlaneUnderTheBlockIsDarkerAndFollowsTheLight) {
    GScene& scene = GScene::instance();
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0);
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    scene.addModelInstance(&instance);
    lookFrom({0, 250, 250, 1}, {0, 0, 0, 1});

    // Light from straight above: the shadow falls right under the block.
    scene.createLights({GVec4f(0, 2000, 1, 1)}, {GVec4f(1, 1, 1, 1)});
    drawFrame();
    const int under = brightness(colourAt({0, 0, 0, 1}));
    const int open = brightness(colourAt({60, 0, 60, 1}));
    EXPECT_LT(under * 10, open * 7) << "under " << under << ", open " << open;

    // Light from the east at 45 degrees: the shadow moves west, the centre is lit.
    scene.lights.front()->setPosition({1500, 1500, 1, 1});
    drawFrame();
    const int centre = brightness(colourAt({0, 0, 0, 1}));
    const int west = brightness(colourAt({-70, 0, 0, 1}));
    EXPECT_LT(west * 10, centre * 7) << "west " << west << ", centre " << centre;
    delete layout;
}
