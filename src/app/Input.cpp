#include "app/Input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/DebugKeys.h"
#include "app/DemoFolders.h"
#include "app/GApplication.h"
#include "app/InputSource.h"
#include "hud/GTextRenderer.h"
#include "objects/GCamera.h"
#include "platform/PathUtil.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"

bool GlfwInputSource::isKeyDown(int key) {
    return glfwGetKey(window, key) == GLFW_PRESS && !GApplication::instance().panel.holdsKey(key);
}

void GlfwInputSource::cursorPosition(int& x, int& y) {
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    x = static_cast<int>(cx);
    y = static_cast<int>(cy);
}

namespace {

// The folder of the user's copy of camera.dat; true when it is there.
bool makeCopyFolder(const DemoFolders& folders, std::string& why) {
    if (folders.viewpointsSeed.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(pathFromText(folders.viewpointsSaved).parent_path(), ec);
    if (ec) why = ec.message();
    return !ec;
}

// Enter: the current pose becomes the last viewpoint of camera.dat (the
// user's own copy of it when the demo runs from a folder it may not write,
// made from the installed one on first use).
void saveViewpoint() {
    GCamera* camera = GScene::instance().getCurrentCamera();
    if (camera == nullptr) return;
    const DemoFolders& folders = runningFolders();
    const std::string shown = folders.viewpointsSaved.empty() ? VIEWPOINT_FILE : folders.shown(folders.viewpointsSaved);
    std::string why;
    int number = -1;
    if (folders.viewpointsSaved.empty()) {
        why = NO_USER_FOLDER;
    } else if (makeCopyFolder(folders, why)) {
        number = appendViewpoint(folders.viewpointsSaved, camera->getPosition(), camera->getRotation(), why,
                                 folders.viewpointsSeed);
    }
    const std::string text = number >= 0 ? "Saved viewpoint " + std::to_string(number) + " to " + shown
                                         : "Could not save the viewpoint to " + shown + " (" + why + ")";
    (number >= 0 ? std::cout : std::cerr) << text << std::endl;
    GTextRenderer::instance().addMessage(text);
}

}  // namespace

void onKey(int key, int action) {
    if (action != GLFW_PRESS) return;
    if (const DebugKey* row = debugKeyFor(key)) {
        pressDebugKey(*row);
        return;
    }
    switch (key) {
        case GLFW_KEY_ENTER:
            saveViewpoint();
            break;
        case GLFW_KEY_DELETE: {
            const unsigned int n = GScene::instance().currentViewpoint;
            std::cout << "Moving camera from point #" << n << " to point #" << n + 1 << "\n" << std::flush;
            break;
        }
        default:
            break;
    }
}

void onMouseButton(int /*button*/, int /*action*/) {}

void glfwKeyCallback(GLFWwindow* /*window*/, int key, int /*scancode*/, int action, int /*mods*/) {
    if (GApplication::instance().panel.takesKey(key, action)) return;
    onKey(key, action);
}

void glfwFocusCallback(GLFWwindow* /*window*/, int focused) {
    if (focused == GLFW_TRUE) GApplication::instance().cursorSettles = GApplication::FRAMES_CURSOR_SETTLES;
}

void glfwMouseButtonCallback(GLFWwindow* /*window*/, int button, int action, int /*mods*/) {
    onMouseButton(button, action);
}

int GApplication::processInput(double frame) {
    if (input == nullptr) return 0;
    if (input->isKeyDown(GLFW_KEY_PAGE_UP)) {
        cameraSpeed += 1.0f;
        std::cout << "Camera speed at " << cameraSpeed << "\n";
    }
    if (input->isKeyDown(GLFW_KEY_PAGE_DOWN)) {
        cameraSpeed -= 1.0f;
        std::cout << "Camera speed at " << cameraSpeed << "\n";
    }
    GCamera* camera = GScene::instance().getCurrentCamera();
    struct Direction {
        int key;
        float x, z;
    };
    static const Direction directions[] = {
        {GLFW_KEY_UP, 0, -1}, {GLFW_KEY_DOWN, 0, 1}, {GLFW_KEY_LEFT, -1, 0}, {GLFW_KEY_RIGHT, 1, 0}};
    for (const Direction& d : directions) {
        if (input->isKeyDown(d.key) && camera != nullptr) {
            camera->move(d.x, d.z, static_cast<float>(frame * cameraSpeed));
        }
    }
    previousMouseX = mouseX;
    previousMouseY = mouseY;
    input->cursorPosition(mouseX, mouseY);
    // While the control panel is open the mouse works the panel; the cursor
    // going back to mouse look when it closes is no turn either, nor is its
    // recentring when the window takes the focus.
    const bool settling = cursorSettles > 0;
    if (settling) --cursorSettles;
    if (panel.isOpen() || panel.takeMouseBack() || settling) {
        previousMouseX = mouseX;
        previousMouseY = mouseY;
        return 0;
    }
    const int dx = previousMouseX - mouseX, dy = previousMouseY - mouseY;
    if ((dx != 0 || dy != 0) && camera != nullptr) {
        camera->rotation.x += static_cast<float>(dy) * 0.001f;
        camera->rotation.y += static_cast<float>(dx) * 0.001f;
        camera->rebuildMatrices();
    }
    return 0;
}
