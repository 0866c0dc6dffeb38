// Shadows in a small scene: a block floating over a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "render/GWaterGrid.h"
#include "render/QualitySettings.h"
#include "render/ShadowRegion.h"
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

// The part of the map a frame reads: what the camera sees of a box, boxed.
TEST(ShadowRegion, TheVisiblePartOfABox) {
    GCamera camera;
    camera.setPerspective(60, 1, 1, 5000);
    camera.setPosition({0, 0, 0, 1});
    camera.lookAt({0, 0, -1, 1}, {0, 1, 0, 0});
    WorldBox box;
    box.add({-10, -10, -10, 1});
    box.add({10, 10, 10, 1});
    struct Case {
        const char* what;
        GVec4f looksAt;
        bool empty;
        float lowZ, highZ;  // of the visible part, when not empty
    };
    const Case cases[] = {
        // From inside, looking down -z: only the half in front, to the box's far side.
        {"from inside, down -z", {0, 0, -1, 1}, false, -10.0f, -0.5f},
        {"from inside, down +z", {0, 0, 1, 1}, false, 0.5f, 10.0f},
    };
    for (const Case& c : cases) {
        camera.lookAt(c.looksAt, {0, 1, 0, 0});
        const WorldBox seen = visiblePart(camera, box);
        ASSERT_EQ(seen.empty, c.empty) << c.what;
        EXPECT_NEAR(seen.low.z, c.lowZ, 0.6f) << c.what;
        EXPECT_NEAR(seen.high.z, c.highZ, 0.6f) << c.what;
        EXPECT_GE(seen.low.x, -10.0f) << c.what;
        EXPECT_LE(seen.high.x, 10.0f) << c.what;
    }
    // A box wholly behind the camera shows nothing.
    camera.setPosition({0, 0, 50, 1});
    camera.lookAt({0, 0, 100, 1}, {0, 1, 0, 0});
    EXPECT_TRUE(visiblePart(camera, box).empty);
    // Seen whole from afar: the box itself.
    camera.lookAt({0, 0, 0, 1}, {0, 1, 0, 0});
    const WorldBox whole = visiblePart(camera, box);
    ASSERT_FALSE(whole.empty);
    EXPECT_FLOAT_EQ(whole.low.x, -10.0f);
    EXPECT_FLOAT_EQ(whole.high.z, 10.0f);
}

TEST(ShadowRegion, TexelsOfABoxInTheLightsView) {
    // A light whose clip space is the world itself: x and y in [-1, 1] fill the map.
    const GMatrix16 light = GMatrix16::identity();
    WorldBox box;
    box.add({-0.5f, -0.25f, 0, 1});
    box.add({0.5f, 0.25f, 0.5f, 1});
    const TexelRect r = texelsOf(box, light, 100, 200, 4);
    EXPECT_EQ(r.x0, 25 - 4);
    EXPECT_EQ(r.x1, 75 + 4);
    EXPECT_EQ(r.y0, 75 - 4);
    EXPECT_EQ(r.y1, 125 + 4);
    // Widened past the map's edge: held inside it.
    box.add({0.99f, 0.99f, 0, 1});
    EXPECT_EQ(texelsOf(box, light, 100, 200, 4).x1, 100);
    // A corner behind a perspective light: the whole map.
    GCamera perspective;
    perspective.setPerspective(15, 1, 1, 100);
    perspective.setPosition({0, 0, 0, 1});
    perspective.lookAt({0, 0, -1, 1}, {0, 1, 0, 0});
    WorldBox around;
    around.add({-1, -1, -5, 1});
    around.add({1, 1, 5, 1});
    const TexelRect all = texelsOf(around, perspective.projection * perspective.view, 64, 64, 4);
    EXPECT_EQ(all.x0, 0);
    EXPECT_EQ(all.y0, 0);
    EXPECT_EQ(all.x1, 64);
    EXPECT_EQ(all.y1, 64);
    TexelRect empty;
    empty.unite(r);
    EXPECT_EQ(empty.x0, r.x0);
    EXPECT_TRUE(TexelRect{}.empty());
}

// In a frame the light's map is cleared and drawn only where the camera's view
// can read it: the block and the plane under it, not the whole map; and not at
// all when the camera looks away from every receiver.
TEST_F(Shadows, OnlyTheTexelsTheFrameReadsAreDrawn) {
    GScene& scene = GScene::instance();
    GModelLayout* layout = GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0);
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout);
    scene.addModelInstance(&instance);
    scene.createLights({GVec4f(0, 2000, 1, 1)}, {GVec4f(1, 1, 1, 1)});
    // Close over one corner of the plane: part of the map.
    lookFrom({60, 40, 60, 1}, {80, 0, 80, 1});
    drawFrame();
    const TexelRect part = statistics.shadowRegion;
    const long mapTexels = static_cast<long>(scene.shadowTarget.width) * scene.shadowTarget.height;
    const long partTexels = static_cast<long>(part.x1 - part.x0) * (part.y1 - part.y0);
    EXPECT_FALSE(part.empty());
    EXPECT_LT(partTexels * 2, mapTexels) << "the close view needs less than half of the map";
    // Looking straight up into the sky: no receiver in view, nothing drawn.
    lookFrom({0, 250, 250, 1}, {0, 2000, 250, 1});
    drawFrame();
    EXPECT_TRUE(statistics.shadowRegion.empty());
    delete layout;
}

namespace {

std::vector<std::uint8_t> textureImage(GLuint texture, int w, int h) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels whose colour differs by more than one step in a channel.
long differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    long count = 0;
    for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) differs = differs || std::abs(int(a[i + c]) - int(b[i + c])) > 1;
        count += differs ? 1 : 0;
    }
    return count;
}

}  // namespace

// The map drawn only over the texels the views read gives the same pictures as
// the whole map: the scene image and the water's reflection and refraction
// images, up to the views' edges, where the soft-shadow filter reads beyond
// the texels looked up. What lies outside the region is made wrong on purpose
// (the map cleared to depth 0: in shadow everywhere), so a read there shows.
TEST_F(Shadows, TheScissoredMapGivesTheWholeMapsPictures) {
    GScene& scene = GScene::instance();
    std::unique_ptr<GModelLayout> layout(GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0));
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout.get());
    scene.addModelInstance(&instance);
    GWaterGrid water(layout->meshes[0], scene.quality.waterImageSize);  // the plane as water: it reflects and refracts the block
    scene.addGrid(&water);
    scene.createLights({GVec4f(900, 1500, 300, 1)}, {GVec4f(1, 1, 1, 1)});
    const QualitySettings saved = scene.quality;
    struct Pictures {
        std::vector<std::uint8_t> scene, reflection, refraction;
    };
    const auto draw = [&] {
        drawFrame();
        const int w = static_cast<int>(water.targetWidth), h = static_cast<int>(water.targetHeight);
        return Pictures{image, textureImage(water.reflectionTexture, w, h), textureImage(water.refractionTexture, w, h)};
    };
    // The next frame draws the whole map; the one after it only its region,
    // everything outside made wrong first.
    const auto wholeMapNext = [&] {
        scene.quality.shadowMapEveryOtherFrame = true;
        scene.shadowMapFilled = false;
    };
    const auto regionOnlyNext = [&] {
        scene.quality = saved;
        glBindFramebuffer(GL_FRAMEBUFFER, scene.shadowTarget.framebuffer);
        glClearDepth(0.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    };
    // Close over one corner, looking across the block: a part of the map.
    for (const auto& [eye, target] : {std::pair{GVec4f(70, 45, 90, 1), GVec4f(-10, 0, 0, 1)},
                                      std::pair{GVec4f(-80, 60, -60, 1), GVec4f(20, 0, 10, 1)}}) {
        lookFrom(eye, target);
        wholeMapNext();
        const Pictures whole = draw();
        regionOnlyNext();
        const Pictures part = draw();
        const TexelRect region = statistics.shadowRegion;
        const long regionTexels = static_cast<long>(region.x1 - region.x0) * (region.y1 - region.y0);
        ASSERT_FALSE(region.empty());
        ASSERT_LT(regionTexels, static_cast<long>(scene.shadowTarget.width) * scene.shadowTarget.height)
            << "the view must read only a part of the map";
        EXPECT_EQ(differing(part.scene, whole.scene), 0);
        EXPECT_EQ(differing(part.reflection, whole.reflection), 0);
        EXPECT_EQ(differing(part.refraction, whole.refraction), 0);
    }
    // Straight down on the lit plane, under a light straight above: the
    // view's edges run along the region's edges, where the soft-shadow taps
    // reach past the texels the edge pixels look up.
    scene.grids.clear();
    scene.lights.front()->setPosition({0, 2000, 1, 1});
    for (const GVec4f& eye : {GVec4f(10, 80, 5, 1), GVec4f(-20, 60, 15, 1)}) {
        lookFrom(eye, {eye.x, 0, eye.z - 0.001f, 1});
        wholeMapNext();
        drawFrame();
        const std::vector<std::uint8_t> whole = image;
        regionOnlyNext();
        drawFrame();
        ASSERT_FALSE(statistics.shadowRegion.empty());
        EXPECT_EQ(differing(image, whole), 0) << "looking down from " << eye.x << ", " << eye.y << ", " << eye.z;
    }
}

// The region reaches past the texels the views look up as far as the soft
// filter reads: its taps lie one texel to either side of the looked-up point,
// and each is read bilinearly, one texel further.
TEST_F(Shadows, TheRegionReachesAsFarAsTheFilterReads) {
    constexpr int FILTER_READS = 2;
    GScene& scene = GScene::instance();
    std::unique_ptr<GModelLayout> layout(GModelLoader::instance()->loadModel(fixture("box_over_plane.dae"), 1.0f, 0));
    ASSERT_NE(layout, nullptr);
    GModelInstance instance(layout.get());
    scene.addModelInstance(&instance);
    scene.createLights({GVec4f(900, 1500, 300, 1)}, {GVec4f(1, 1, 1, 1)});
    lookFrom({70, 45, 90, 1}, {-10, 0, 0, 1});
    drawFrame();  // places the light's camera and draws the region
    GCamera* light = scene.lights.front()->camera;
    const GMatrix16 lightViewProjection = light->projection * light->view;
    const int width = static_cast<int>(scene.shadowTarget.width), height = static_cast<int>(scene.shadowTarget.height);
    WorldBox receivers;
    const GBoundingSphere* sphere = instance.getBoundingSphere();
    ASSERT_NE(sphere, nullptr);
    receivers.addSphere(sphere->center, sphere->radius);
    const TexelRect lookedUp = texelsSeen(camera, receivers, lightViewProjection, width, height, 0);
    const TexelRect region = statistics.shadowRegion;
    ASSERT_FALSE(lookedUp.empty());
    EXPECT_LE(region.x0, std::max(lookedUp.x0 - FILTER_READS, 0));
    EXPECT_LE(region.y0, std::max(lookedUp.y0 - FILTER_READS, 0));
    EXPECT_GE(region.x1, std::min(lookedUp.x1 + FILTER_READS, width));
    EXPECT_GE(region.y1, std::min(lookedUp.y1 + FILTER_READS, height));
}
