#include "app/FrameDriver.h"

#include <GLFW/glfw3.h>

#include <iostream>

#include "app/GApplication.h"
#include "app/Startup.h"

int runProgram(const LaunchOptions& options) {
    if (initialize(options.fullscreen) != 0) {
        std::cerr << "Error: start-up failed, the demo cannot run without an OpenGL window"
                  << std::endl;
        return 999;
    }
    GApplication& app = GApplication::instance();

    double lastTime = glfwGetTime();
    long framesDrawn = 0;
    while (!app.quitRequested()) {
        const double t = glfwGetTime();
        const double dt = t - lastTime;
        lastTime = t;

        app.update(t, dt);
        app.render(t, dt);

        ++framesDrawn;
        if (options.frameLimit > 0 && framesDrawn >= options.frameLimit) {
            break;
        }
    }
    app.closeWindow();
    return 0;
}
