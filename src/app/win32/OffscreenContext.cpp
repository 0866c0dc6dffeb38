#include "app/OffscreenContext.h"

struct OffscreenContext::Parts {};

OffscreenContext::OffscreenContext(std::unique_ptr<Parts> made) : parts(std::move(made)) {}

OffscreenContext::~OffscreenContext() = default;

// Windows' own GL needs a window; the demo runs in one there.
std::unique_ptr<OffscreenContext> OffscreenContext::open(int, int, bool, std::string& why) {
    why = "this build draws only into a window (Windows' OpenGL has no surfaceless EGL)";
    return nullptr;
}
