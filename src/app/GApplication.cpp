#include "app/GApplication.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/ClipboardRelease.h"
#include "app/FpsText.h"
#include "app/Input.h"
#include "app/ScreenshotKey.h"
#include "hud/GHud.h"
#include "hud/GTextRenderer.h"
#include "hud/ProfilerOverlay.h"
#include "objects/GCamera.h"
#include "platform/GlDebug.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GpuPassTimer.h"
#include "shaders/EffectReloader.h"

namespace {

void reportGlfwError(int code, const char* description) {
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description);
}

}  // namespace

GApplication& GApplication::instance() {
    // Allocated and not deleted here, so no destructor runs during the program's static teardown,
    // when the GL context may be gone.
    static GApplication* application = new GApplication();
    return *application;
}

int GApplication::openWindow(const std::string& title, bool fullscreen, std::ostream& news) {
    width = requestedWidth;
    height = requestedHeight;
    flags = 0;
    // Nothing below may touch GL without a context and GLEW's entry points.
    if (initGraphics(title, fullscreen, news) != 0) {
        return 999;
    }
    // A monitor may not have the mode asked for: the frame follows what was given.
    int givenWidth = 0, givenHeight = 0;
    if (glfwWindow != nullptr) glfwGetFramebufferSize(glfwWindow, &givenWidth, &givenHeight);
    if (givenWidth > 0 && givenHeight > 0) {
        width = givenWidth;
        height = givenHeight;
    }
    setFixedGlState();
    createMainCamera();
    GScene& scene = GScene::instance();
    scene.resize(width, height);
    scene.applicationFlags = &flags;
    scene.passTimer = &passTimer;
    return 0;
}

void GApplication::createMainCamera() const {
    auto* camera = new GCamera();
    // The HUD's units stay 1280 x 1024 at any window size.
    camera->setOrtho(static_cast<float>(WINDOW_WIDTH), static_cast<float>(WINDOW_HEIGHT));
    // The angle of 60 degrees and the planes at 1 and 5000 appear again in followWindowSize and
    // applyProjection. They must change together, or shader and fixed-function drawing would no
    // longer line up.
    camera->setPerspective(60.0f, static_cast<float>(width) / static_cast<float>(height), 1.0f, 5000.0f);
    GScene& scene = GScene::instance();
    // followWindowSize updates the front camera of this list, which is this one when the list was
    // empty before.
    scene.cameras.push_back(camera);
    scene.setCurrentCamera(camera);
}

int GApplication::initOffscreen(std::ostream& news) {
    std::string why;
    offscreen = OffscreenContext::open(width, height, debugContext, why);
    if (offscreen == nullptr) {
        std::cerr << "Error: --offscreen could not make its GL context: " << why << std::endl;
        return 999;
    }
    opened = std::chrono::steady_clock::now();
    news << "initialized EGL (no display)...\n"
         << "offscreen image opened (" << width << " x " << height << "; no keys and no control panel)...\n";
    input = &noInput;
    return loadGlEntryPoints(news);
}

double GApplication::clockSeconds() const {
    if (glfwWindow != nullptr) return glfwGetTime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
}

void GApplication::pollEvents() {
    if (glfwWindow != nullptr) glfwPollEvents();
}

int GApplication::initGraphics(const std::string& title, bool fullscreen, std::ostream& news) {
    if (offscreenRequested) return initOffscreen(news);
    glfwSetErrorCallback(reportGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        std::cerr << "Error: could not initialize GLFW (is there an X display?)" << std::endl;
        return 999;
    }
    news << "initialized glfw...\n";

    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    // The renderer mixes fixed-function calls with shaders: ask for a compatibility context.
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
    glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, debugContext ? GLFW_TRUE : GLFW_FALSE);
    GLFWmonitor* monitor = fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    glfwWindow = glfwCreateWindow(width, height, title.c_str(), monitor, nullptr);
    if (glfwWindow == nullptr) {
        glfwTerminate();
        std::cerr << "Error: could not open the " << width << " x " << height << " OpenGL window" << std::endl;
        return 999;
    }
    glfwMakeContextCurrent(glfwWindow);
    glfwSwapInterval(0);  // nothing caps the frame rate
    news << "glfw window opened...\n";

    glfwSetWindowTitle(glfwWindow, title.c_str());
    // Relative mouse look: the cursor is hidden and motion is not clamped at the screen edge.
    glfwSetInputMode(glfwWindow, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    // A short Escape tap between two polls must still end the loop.
    glfwSetInputMode(glfwWindow, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwSetKeyCallback(glfwWindow, glfwKeyCallback);
    windowInput = std::make_unique<GlfwInputSource>(glfwWindow);
    input = windowInput.get();
    // Mouse look turns by the cursor's motion from here on: the first frame
    // starts from where the cursor is now, not from the window's corner.
    input->cursorPosition(mouseX, mouseY);
    glfwSetMouseButtonCallback(glfwWindow, glfwMouseButtonCallback);
    glfwSetWindowFocusCallback(glfwWindow, glfwFocusCallback);
    panel.attach(glfwWindow);
    return loadGlEntryPoints(news);
}

int GApplication::loadGlEntryPoints(std::ostream& news) {
    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    // Offscreen there is no GLX display for GLEW's GLX part; the GL's own
    // entry points were loaded before it looked for one.
    const bool loaded = glewResult == GLEW_OK || (offscreen != nullptr && glewResult == GLEW_ERROR_NO_GLX_DISPLAY);
    if (!loaded) {
        news << "could not initialize GLEW. Error: "
                  << reinterpret_cast<const char*>(glewGetErrorString(glewResult)) << "...\n"
                  << std::flush;
        std::cerr << "Error: the OpenGL entry points could not be loaded" << std::endl;
        return 999;
    }
    // glewExperimental may leave a harmless GL_INVALID_ENUM behind.
    glGetError();
    if (debugContext && !gldebug::install()) std::cerr << "Warning: this GL offers no debug output" << std::endl;
    news << "initialized glew...\n" << std::flush;
    return 0;
}

// Leaves the modelview matrix selected, which the glLoadIdentity in setFixedGlState relies on.
void GApplication::applyProjection() const {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
}

// Asks for the size on every update, so a dragged border and a fullscreen switch are both picked
// up here.
void GApplication::followWindowSize() {
    if (glfwWindow == nullptr) return;
    int w = 0, h = 0;
    glfwGetFramebufferSize(glfwWindow, &w, &h);
    // Turning away a zero height also keeps the aspect ratio below from dividing by zero.
    if (w <= 0 || h <= 0 || (w == width && h == height)) return;  // minimised, or unchanged
    width = w;
    height = h;
    GScene& scene = GScene::instance();
    scene.resize(w, h);
    if (!scene.cameras.empty()) {
        scene.cameras.front()->setPerspective(60.0f, static_cast<float>(w) / static_cast<float>(h), 1.0f, 5000.0f);
    }
    applyProjection();
    std::cout << "window size " << w << " x " << h << "\n" << std::flush;
}

// Changes only the window. The scene, camera and projection follow in the next update, through
// followWindowSize.
void GApplication::toggleFullscreen() {
    if (glfwWindow == nullptr) return;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
    const char* text = nullptr;
    // GLFW returns no monitor for a window that is not fullscreen.
    if (glfwGetWindowMonitor(glfwWindow) == nullptr) {
        if (mode == nullptr) return;
        // Position and size must be read before the switch, as they are what the way back
        // restores.
        glfwGetWindowPos(glfwWindow, &windowedX, &windowedY);
        glfwGetWindowSize(glfwWindow, &windowedWidth, &windowedHeight);
        // Uses the monitor's present mode, so going fullscreen does not change the desktop's
        // resolution or refresh rate.
        glfwSetWindowMonitor(glfwWindow, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        text = "fullscreen...";
    } else {
        // Started fullscreen: the window it goes back to has the asked-for size.
        if (windowedWidth <= 0 || windowedHeight <= 0) {
            windowedWidth = requestedWidth;
            windowedHeight = requestedHeight;
        }
        // The null monitor makes it a window again; GLFW ignores the refresh rate in that case.
        glfwSetWindowMonitor(glfwWindow, nullptr, windowedX, windowedY, windowedWidth, windowedHeight, 0);
        text = "windowed...";
    }
    std::cout << text << "\n" << std::flush;
    GTextRenderer::instance().addMessage(text);
}

void GApplication::setFixedGlState() const {
    applyProjection();
    // Resets the modelview matrix, since applyProjection has just selected it.
    glLoadIdentity();
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

int GApplication::update(double currentTime, double currentFrameTime) {
    // Taken before any work, so the CPU time shown on the panel covers the update as well as the
    // drawing.
    updateStart = std::chrono::steady_clock::now();
    // Comes before the size check and the input, so a change made on the panel already counts in
    // this frame.
    panel.applyRequests(currentTime);
    followWindowSize();
    time = currentTime;
    frameTime = currentFrameTime;
    processInput(frameTime);
    effectReloader.poll();
    GScene& scene = GScene::instance();
    scene.animateLight(time);
    scene.updateInstances(time, frameTime);
    GTextRenderer::instance().updateMessages(time);
    // Removals wait until the instances have been updated, so none disappears while
    // updateInstances is going through them.
    scene.processRemovals();
    if (scene.hud != nullptr) scene.hud->update(time, frameTime);
    return 0;
}

int GApplication::render(double currentTime, double currentFrameTime) {
    // Wall time from one frame's start to the next, whatever the demo's clock does.
    const auto now = std::chrono::steady_clock::now();
    if (lastRenderStart.time_since_epoch().count() != 0) {
        profiler.recordFrame(std::chrono::duration<double, std::milli>(now - lastRenderStart).count());
    }
    lastRenderStart = now;
    passTimer.beginFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GScene& scene = GScene::instance();
    scene.render(flags, currentTime, currentFrameTime);
    {
        ScopedPassTimer timed(&passTimer, OVERLAY_PASS);
        if (scene.hud != nullptr) scene.hud->render(currentTime, currentFrameTime, nullptr, nullptr, flags);
        GTextRenderer& text = GTextRenderer::instance();
        text.drawMessages();
        if (flags & APP_SHOW_FPS) {
            const std::string fps = formatFps(currentFrameTime);
            text.drawText(fps.c_str(), GVec4f(1175, 685, 0, 1));
        }
        profiler.draw();
    }
    // F12 (the key or the panel's button) saves the demo's frame, not the panel over it.
    if (screenshotRequested) {
        screenshotRequested = false;
        saveScreenshotOfFrame(width, height);
    }
    if (panel.isOpen()) {
        const double cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - updateStart).count();
        panel.draw(currentTime, cpuMs, width, height);
    }
    if (capture != nullptr) capture->captureFinishedFrame(*this);
    if (glfwWindow == nullptr) {
        // The offscreen image is the frame: finished, nothing to swap or poll.
        glFlush();
        return 0;
    }
    glfwSwapBuffers(glfwWindow);
    // The keys the panel let go of have been polled once more by now (sticky
    // keys report a press once after its release); key callbacks run here.
    panel.keysPolled();
    glfwPollEvents();
    return 0;
}

bool GApplication::quitRequested() const {
    if (glfwWindow == nullptr) return false;  // offscreen: no key and no window to close
    // Escape pressed to cancel an edit in the control panel is the panel's.
    return (glfwGetKey(glfwWindow, GLFW_KEY_ESCAPE) == GLFW_PRESS && !panel.holdsKey(GLFW_KEY_ESCAPE)) ||
           glfwWindowShouldClose(glfwWindow) != 0;
}

void GApplication::closeWindow() {
    panel.shutdown();
    input = nullptr;
    windowInput.reset();
    releaseClipboard();
    if (glfwWindow != nullptr) {
        glfwDestroyWindow(glfwWindow);
        glfwWindow = nullptr;
    }
    offscreen.reset();
    glfwTerminate();
}
