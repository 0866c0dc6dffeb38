#include "app/Input.h"

#include <GLFW/glfw3.h>

#include <iostream>

#include "app/AppFlags.h"
#include "app/GApplication.h"

void onKey(int key, int action) {
    if (action != GLFW_PRESS) {
        return;
    }
    GApplication& app = GApplication::instance();
    switch (key) {
        case GLFW_KEY_F1:
            app.flags ^= APP_RECOMPILE_SHADERS;
            break;
        case GLFW_KEY_F2:
            app.flags ^= APP_SHOW_FPS;
            std::cout << ((app.flags & APP_SHOW_FPS) ? "showing fps..." : "not showing fps...")
                      << "\n";
            break;
        default:
            break;
    }
}

void onMouseButton(int /*button*/, int /*action*/) {}

void glfwKeyCallback(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int /*mods*/) {
    onKey(key, action);
}

void glfwMouseButtonCallback(GLFWwindow* /*window*/, int button, int action, int /*mods*/) {
    onMouseButton(button, action);
}
