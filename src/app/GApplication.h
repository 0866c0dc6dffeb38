#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/FrameCapture.h"
#include "app/InputSource.h"
#include "app/OffscreenContext.h"
#include "app/panel/ControlPanel.h"
#include "hud/ProfilerOverlay.h"
#include "render/GpuPassTimer.h"
#include "shaders/EffectReloader.h"

struct GLFWwindow;

// The application object: window size, the application flag word, the
// current frame's time and length, and the camera speed.
class GApplication {
public:
    static constexpr int WINDOW_WIDTH = 1280;
    static constexpr int WINDOW_HEIGHT = 1024;

    int width = 0;
    int height = 0;
    int flags = 0;
    double time = 0.0;
    double frameTime = 0.0;
    float cameraSpeed = 0.0f;
    bool debugContext = false;  // ask for a debug GL context and show its errors
    // --offscreen: no window, the frames drawn into an image of the window's
    // size; there are no keys then, and no control panel.
    bool offscreenRequested = false;
    // The window's size to ask for (--size); fullscreen asks the monitor for it.
    int requestedWidth = WINDOW_WIDTH, requestedHeight = WINDOW_HEIGHT;
    // Reads the finished frame just before the buffer swap, after the
    // screenshot key's picture (the run's --screenshot and --record).
    FrameCapture* capture = nullptr;
    // The screenshot key was pressed: the next finished frame is saved.
    bool screenshotRequested = false;
    // The passes' GPU timer (the scene times its passes with it), the profiler
    // that shows it (F4) and the reload of saved effect files.
    GpuPassTimer passTimer;
    ProfilerOverlay profiler{passTimer};
    EffectReloader effectReloader;
    // The control panel over the picture (Tab); closed, it costs nothing.
    ControlPanel panel;
    // Held keys and the cursor come from here; the window's own once it is open.
    InputSource* input = nullptr;
    int previousMouseX = 0, previousMouseY = 0, mouseX = 0, mouseY = 0;
    // The window took the focus: GLFW recentres the hidden cursor, and the
    // motion of the frames until it has settled is no turn of the view.
    static constexpr int FRAMES_CURSOR_SETTLES = 2;
    int cursorSettles = 0;

    static GApplication& instance();

    // Sets the window fields, opens the window and sets the fixed GL state;
    // its progress lines go to news (errors to standard error). Returns 999
    // when there is no usable GL context, otherwise 0.
    int openWindow(const std::string& title, bool fullscreen, std::ostream& news);
    // GLFW, window, title, cursor, input callbacks and GLEW.
    int initGraphics(const std::string& title, bool fullscreen, std::ostream& news);

    int update(double time, double frameTime);
    // Held keys and the mouse: camera speed, movement and look.
    int processInput(double frameTime);
    int render(double time, double frameTime);

    // Everything that follows the window's size follows the framebuffer's: the
    // scene image and post targets, the projection's aspect and the viewport.
    // The HUD keeps its 1280 x 1024 units, stretched over the window.
    void followWindowSize();
    // Fullscreen at the monitor's mode, or back to the window it was (F11).
    void toggleFullscreen();

    // True once Escape has been pressed or the window was asked to close.
    bool quitRequested() const;
    void closeWindow();

    GLFWwindow* window() const { return glfwWindow; }
    bool isOffscreen() const { return offscreen != nullptr; }
    // Seconds since the window (or the offscreen image) opened: the demo's clock.
    double clockSeconds() const;
    // The window's events (keys, its size, a close); nothing to do offscreen.
    void pollEvents();

private:
    GApplication() = default;
    void setFixedGlState() const;
    // The first camera of the scene: screen-space and 60-degree perspective projections.
    void createMainCamera() const;

    GLFWwindow* glfwWindow = nullptr;
    std::unique_ptr<OffscreenContext> offscreen;
    std::chrono::steady_clock::time_point opened{};
    // The offscreen image and GLEW, in place of GLFW and the window.
    int initOffscreen(std::ostream& news);
    int loadGlEntryPoints(std::ostream& news);
    std::chrono::steady_clock::time_point lastRenderStart{};
    std::chrono::steady_clock::time_point updateStart{};  // the CPU's part of a frame starts here
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;  // before going fullscreen
    void applyProjection() const;
    std::unique_ptr<GlfwInputSource> windowInput;
    NoInputSource noInput;
};
