#include "app/FrameDriver.h"

#include <GLFW/glfw3.h>

#include <iostream>

#include "app/GApplication.h"
#include "app/Startup.h"
#include "objects/GCamera.h"
#include "render/GScene.h"
#include "platform/ScreenCapture.h"

namespace {

void saveFrame(const GApplication& app, const std::string& path) {
    const CapturedImage image = captureFramebuffer(app.width, app.height);
    if (writePng(image, path)) {
        std::cout << "saved the last frame to " << path << "\n";
    } else {
        std::cerr << "Error: could not write the screenshot " << path << std::endl;
    }
}

}  // namespace

int runProgram(const LaunchOptions& options) {
    if (initialize(options.fullscreen) != 0) {
        std::cerr << "Error: start-up failed, the demo cannot run without an OpenGL window"
                  << std::endl;
        return 999;
    }
    GApplication& app = GApplication::instance();

    GScene& scene = GScene::instance();
    double lastTime = glfwGetTime();
    bool pathActive = true;
    long framesDrawn = 0;
    while (!app.quitRequested()) {
        const double t = glfwGetTime();
        const double dt = t - lastTime;

        // The opening flight plays once; then only the keyboard and mouse move the camera.
        if (pathActive && scene.followPath(dt) == 1) {
            pathActive = false;
            scene.currentViewpoint = 0;
            scene.pathPosition = 0.0;
        }
        lastTime = t;

        app.update(t, dt);
        ++framesDrawn;
        const bool lastFrame = options.frameLimit > 0 && framesDrawn >= options.frameLimit;
        if (lastFrame && !options.screenshotPath.empty()) {
            // Read the finished frame from the back buffer, just before its swap.
            app.beforeSwap = [&] { saveFrame(app, options.screenshotPath); };
        }
        app.render(t, dt);
        if (lastFrame) {
            break;
        }
    }
    if (options.reportCamera && !scene.cameras.empty()) {
        const GVec4f p = scene.cameras.front()->getPosition();
        const GVec4f r = scene.cameras.front()->getRotation();
        std::cout << "camera at " << p.x << " " << p.y << " " << p.z << " turned " << r.x << " " << r.y << " "
                  << r.z << "\n";
    }
    app.closeWindow();
    return 0;
}
