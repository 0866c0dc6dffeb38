#include "app/Input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/DemoFolders.h"
#include "app/GApplication.h"
#include "app/InputSource.h"
#include "hud/GTextRenderer.h"
#include "hud/ProfilerOverlay.h"
#include "objects/GCamera.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"
#include "render/SceneFlags.h"
#include "platform/RegularFiles.h"
#include "platform/WholeFile.h"

bool GlfwInputSource::isKeyDown(int key) { return glfwGetKey(window, key) == GLFW_PRESS; }

void GlfwInputSource::cursorPosition(int& x, int& y) {
    double cx = 0, cy = 0;
    glfwGetCursorPos(window, &cx, &cy);
    x = static_cast<int>(cx);
    y = static_cast<int>(cy);
}

namespace {

// Flips a bit and reports the new state on the console and in the message log.
void toggle(int& word, int bit, const char* whenSet, const char* whenClear) {
    word ^= bit;
    const char* text = (word & bit) ? whenSet : whenClear;
    std::cout << text << "\n" << std::flush;
    GTextRenderer::instance().addMessage(text);
}

// The user's copy of camera.dat, made from the installed one before the first
// save; true when there is nothing to make.
bool makeUserCopy(const DemoFolders& folders, std::string& why) {
    if (folders.viewpointsSeed.empty()) return true;
    std::error_code ec;
    if (std::filesystem::exists(folders.viewpointsSaved, ec)) return true;
    std::filesystem::create_directories(std::filesystem::path(folders.viewpointsSaved).parent_path(), ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    std::string flight;
    if (!readRegularFile(folders.viewpointsSeed, MAX_VIEWPOINT_FILE_BYTES, flight, why)) return false;
    return writeWholeFile(folders.viewpointsSaved, flight, why);
}

// Enter: the current pose becomes the last viewpoint of camera.dat (the
// user's own copy of it when the demo runs from a folder it may not write,
// made from the installed one on first use).
void saveViewpoint() {
    GCamera* camera = GScene::instance().getCurrentCamera();
    if (camera == nullptr) return;
    const DemoFolders& folders = runningFolders();
    const std::string shown = folders.shown(folders.viewpointsSaved);
    std::string why;
    int number = -1;
    if (makeUserCopy(folders, why)) {
        number = appendViewpoint(folders.viewpointsSaved, camera->getPosition(), camera->getRotation(), why);
    }
    const std::string text = number >= 0 ? "Saved viewpoint " + std::to_string(number) + " to " + shown
                                         : "Could not save the viewpoint to " + shown + " (" + why + ")";
    (number >= 0 ? std::cout : std::cerr) << text << std::endl;
    GTextRenderer::instance().addMessage(text);
}

}  // namespace

void onKey(int key, int action) {
    if (action != GLFW_PRESS) return;
    GApplication& app = GApplication::instance();
    GScene& scene = GScene::instance();
    switch (key) {
        case GLFW_KEY_F1:
            app.flags ^= APP_RECOMPILE_SHADERS;
            break;
        case GLFW_KEY_F2:
            toggle(app.flags, APP_SHOW_FPS, "showing fps...", "not showing fps...");
            break;
        case GLFW_KEY_F4: {
            ProfilerOverlay& overlay = ProfilerOverlay::instance();
            overlay.setVisible(!overlay.visible());
            const char* text = overlay.visible() ? "showing profiler..." : "not showing profiler...";
            std::cout << text << "\n" << std::flush;
            GTextRenderer::instance().addMessage(text);
            break;
        }
        case GLFW_KEY_F3:
            toggle(scene.flags, SCENE_WIREFRAME, "wireframe mode enabled...", "wireframe mode disabled...");
            glPolygonMode(GL_FRONT_AND_BACK, (scene.flags & SCENE_WIREFRAME) ? GL_LINE : GL_FILL);
            break;
        case GLFW_KEY_F5:
            toggle(scene.flags, SCENE_NO_ANTIALIASING, "anti-aliasing off...", "anti-aliasing on...");
            break;
        case GLFW_KEY_F6:
            toggle(scene.flags, SCENE_DRAW_SKELETONS, "rendering skeletons...", "not rendering skeletons...");
            break;
        case GLFW_KEY_F7:
            toggle(scene.flags, SCENE_DRAW_BOUNDING_SPHERES, "rendering bounding spheres...",
                   "not rendering bounding spheres...");
            break;
        case GLFW_KEY_F8:
            toggle(scene.flags, SCENE_NO_CULLING, "frustum culling inactive...", "frustum culling active...");
            break;
        case GLFW_KEY_F9:
            toggle(scene.flags, SCENE_DRAW_HITBOXES, "rendering bone hitboxes...", "not rendering bone hitboxes...");
            break;
        case GLFW_KEY_F10:
            toggle(scene.flags, SCENE_SHOW_MAGNIFICATION, "showing magnified textures...",
                   "not showing magnified textures...");
            break;
        case GLFW_KEY_F11:
            app.toggleFullscreen();
            break;
        case GLFW_KEY_F12:
            app.screenshotRequested = true;
            break;
        case GLFW_KEY_ENTER:
            saveViewpoint();
            break;
        case GLFW_KEY_DELETE: {
            const unsigned int n = scene.currentViewpoint;
            std::cout << "Moving camera from point #" << n << " to point #" << n + 1 << "\n" << std::flush;
            break;
        }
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
    const int dx = previousMouseX - mouseX, dy = previousMouseY - mouseY;
    if ((dx != 0 || dy != 0) && camera != nullptr) {
        camera->rotation.x += static_cast<float>(dy) * 0.001f;
        camera->rotation.y += static_cast<float>(dx) * 0.001f;
        camera->rebuildMatrices();
    }
    return 0;
}
