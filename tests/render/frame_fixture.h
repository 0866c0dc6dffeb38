/*
 * Sets up the shared scene, shaders and render targets for tests that draw real frames, then
 * copies the scene image to memory for pixel checks. The application and scene are singletons, so
 * state left by one test reaches the next unless it is reset before or cleared after. A test adds
 * its models and lights, aims the camera, draws, and only then looks up colours.
 */
#pragma once

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GApplication.h"
#include "models/GModelInstance.h"
#include "models/GModelLoader.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/GShaderRegistry.h"
#include "support/GlTestContext.h"

// A scene made from a small model, with every effect and render target, drawn
// through the real frame passes; pixels are read back from the scene image.
class FrameFixture : public ::testing::Test {
protected:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 256;

    void SetUp() override {
        ensureGlContext();
        GApplication& app = GApplication::instance();
        app.width = WIDTH;
        app.height = HEIGHT;
        app.flags = 0;
        GScene::instance().resize(WIDTH, HEIGHT);
        GScene::instance().applicationFlags = &app.flags;
        // Each test's models count from zero: the sixth mesh imported is hidden.
        GModelLoader::instance()->importedMeshCount = 0;
        GScene& scene = GScene::instance();
        scene.cameras.clear();
        scene.lights.clear();
        scene.instances.clear();
        scene.grids.clear();
        scene.currentCamera = 0;
        scene.flags = SCENE_DRAW_SKYBOX | SCENE_DRAW_GRIDS;
        scene.shadowMatrix = GMatrix16();  // no shadows until a test's own shadow pass
        camera.setOrtho(WIDTH, HEIGHT);
        camera.setPerspective(60, static_cast<float>(WIDTH) / HEIGHT, 1, 5000);
        scene.cameras.push_back(&camera);
        scene.setCurrentCamera(&camera);
        // Shaders and targets are made once per process and shared by later tests, so a test that
        // changes the quality preset has to put it back.
        static bool prepared = false;
        if (!prepared) {
            testing::internal::CaptureStdout();
            GShaderRegistry::instance()->loadShaders();
            scene.createRenderTargets();
            testing::internal::GetCapturedStdout();
            prepared = true;
        }
    }
    void TearDown() override {
        GScene& scene = GScene::instance();
        // The lights are freed here, while instances, grids and cameras are only dropped from the
        // lists because their owners free them.
        for (GLightSource* light : scene.lights) delete light;
        scene.lights.clear();
        scene.instances.clear();
        scene.grids.clear();
        scene.cameras.clear();
    }

    static std::string fixture(const std::string& name) {
        return std::string(MOATLIGHT_SOURCE_DIR) + "/tests/data/" + name;
    }

    // With both angles zero the camera looks along -z. From (0, 200, 300) to the origin, d is (0,
    // -200, -300), giving a pitch of about -0.59 radians and no yaw. Eye and target must differ,
    // and a vertical view needs a slight tilt to define its yaw.
    void lookFrom(GVec4f eye, GVec4f target) {
        const GVec4f d = target - eye;
        const float pitch = std::asin(d.y / d.length());
        const float yaw = std::atan2(-d.x, -d.z);
        camera.setPosition(eye);
        camera.setRotation({pitch, yaw, 0, 1});
    }

    void drawFrame(double time = 1.0) {
        statistics = GScene::instance().render(GApplication::instance().flags, time, 0.02);
        image.assign(WIDTH * HEIGHT * 4, 0);
        // The read copies the whole texture, so rows match this buffer only while the scene image
        // is WIDTH by HEIGHT.
        glBindTexture(GL_TEXTURE_2D, GScene::instance().sceneTarget.colour);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    }

    // The scene-image pixel of a world point, bottom row first.
    std::array<int, 3> colourAt(GVec4f world) const {
        // Needs a drawn frame and a point inside the view. A point at the view's centre gives x
        // 160 and y 128, so its bytes start at 4 * (128 * 320 + 160) = 164480.
        const GVec4f clip = camera.projection * (camera.view * world);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * WIDTH);
        const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * HEIGHT);
        const std::uint8_t* p = &image[static_cast<size_t>(4 * (y * WIDTH + x))];
        return {p[0], p[1], p[2]};
    }
    static int brightness(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

    GCamera camera;
    std::vector<std::uint8_t> image;
    FrameStatistics statistics;  // what the last frame's passes reported
};
