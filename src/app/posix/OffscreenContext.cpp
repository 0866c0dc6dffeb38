/*
 * Makes an OpenGL context without a window, on EGL's surfaceless platform with a pbuffer to draw
 * into. Opening works through display, configuration, surface and context, and ends by making the
 * context current on the calling thread. Each handle is stored in the object as soon as it is
 * made, so a failure at any step only has to return nullptr: the destructor then releases what
 * exists so far.
 */
#include "app/OffscreenContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

struct OffscreenContext::Parts {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

// eglGetError reports on the thread's latest EGL call and resets the code, so this must run before
// any other EGL call follows the failed one.
std::string eglProblem(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

}  // namespace

OffscreenContext::OffscreenContext(std::unique_ptr<Parts> made) : parts(std::move(made)) {}

OffscreenContext::~OffscreenContext() {
    if (parts->display == EGL_NO_DISPLAY) return;
    // Unbound first, because EGL puts off destroying a context or surface for as long as it is
    // current.
    eglMakeCurrent(parts->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (parts->context != EGL_NO_CONTEXT) eglDestroyContext(parts->display, parts->context);
    if (parts->surface != EGL_NO_SURFACE) eglDestroySurface(parts->display, parts->surface);
    eglTerminate(parts->display);
}

std::unique_ptr<OffscreenContext> OffscreenContext::open(int width, int height, bool debug, std::string& why) {
    auto parts = std::make_unique<Parts>();
    std::unique_ptr<OffscreenContext> made(new OffscreenContext(std::move(parts)));
    // The local parts is empty after the move, so the handles are reached through the object.
    Parts& p = *made->parts;
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        why = "this EGL has no platform displays";
        return nullptr;
    }
    p.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (p.display == EGL_NO_DISPLAY || eglInitialize(p.display, &major, &minor) != EGL_TRUE) {
        // Cleared so that the destructor leaves alone a display that was never initialized.
        p.display = EGL_NO_DISPLAY;
        why = eglProblem("no surfaceless EGL display");
        return nullptr;
    }
    // The window's bits: 8 per colour and alpha, a 24-bit depth buffer, no stencil.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The call can succeed and still match nothing, hence the count; the message then carries
    // 0x3000, EGL's code for success.
    if (eglChooseConfig(p.display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
        why = eglProblem("no EGL configuration with 8-bit colour and a depth buffer for an image");
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    p.surface = eglCreatePbufferSurface(p.display, config, surfaceAttributes);
    if (p.surface == EGL_NO_SURFACE) {
        why = eglProblem("no EGL image of that size");
        return nullptr;
    }
    // eglCreateContext makes a context for the API bound at that moment, which is OpenGL ES by
    // default, so this has to come before it.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        why = eglProblem("this EGL has no desktop OpenGL");
        return nullptr;
    }
    // No version asked for, as the window asks none: the newest compatibility
    // context (fixed-function calls beside the shaders).
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_DEBUG, debug ? EGL_TRUE : EGL_FALSE, EGL_NONE};
    p.context = eglCreateContext(p.display, config, EGL_NO_CONTEXT, contextAttributes);
    if (p.context == EGL_NO_CONTEXT) {
        why = eglProblem("no OpenGL context");
        return nullptr;
    }
    if (eglMakeCurrent(p.display, p.surface, p.surface, p.context) != EGL_TRUE) {
        why = eglProblem("the OpenGL context could not be made current");
        return nullptr;
    }
    return made;
}
