#pragma once

#include <memory>
#include <string>

// A GL context without a display (--offscreen): the demo draws into an image
// of the window's size that stands where the window's framebuffer would, so
// every pass, the screenshot and the recording read it as they read a
// window. On Linux an EGL pbuffer on Mesa's surfaceless platform.
class OffscreenContext {
public:
    // The context, made current; nullptr with the reason in why.
    static std::unique_ptr<OffscreenContext> open(int width, int height, bool debug, std::string& why);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    struct Parts;

private:
    explicit OffscreenContext(std::unique_ptr<Parts> made);
    std::unique_ptr<Parts> parts;
};
