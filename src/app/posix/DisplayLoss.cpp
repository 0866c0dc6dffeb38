#include "app/DisplayLoss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace {

std::function<void()>& keepWhatWasMade() {
    static std::function<void()> keep;
    return keep;
}

// Called by Xlib in the middle of whichever call found the connection broken.
// It must not return (Xlib exits when it does), and nothing may reach the X
// server again: the files are written, then the program ends without its
// exit handlers (the GL's and GLFW's would talk to the display).
int onDisplayLost(Display*) {
    static bool inside = false;
    if (!inside) {
        inside = true;
        std::function<void()> keep = std::move(keepWhatWasMade());
        if (keep) keep();
    }
    std::cout << std::flush;
    std::cerr << "Error: the connection to the display was lost; the run ends here" << std::endl;
    _exit(DISPLAY_LOST_EXIT);
}

}  // namespace

void watchForDisplayLoss() { XSetIOErrorHandler(onDisplayLost); }

void whenDisplayIsLost(std::function<void()> keep) { keepWhatWasMade() = std::move(keep); }

std::string missingDisplayAdvice() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && *display != '\0') return "";
    return "Without a display (DISPLAY is not set), run it with --offscreen (no window: frames, screenshots, "
           "benchmarks, videos) or on a virtual one: xvfb-run -a moatlight [OPTIONS] (from the source folder, "
           "bash scripts/run.sh renders its shots and video headless)";
}
