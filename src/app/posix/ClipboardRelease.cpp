#include "app/ClipboardRelease.h"

#include <X11/Xlib.h>

// GLFW's native access to its X connection (glfw3native.h would also need
// the XRandR headers for this one declaration).
extern "C" Display* glfwGetX11Display(void);

namespace {

Window demosClipboard = None;

Atom clipboardOf(Display* display) { return XInternAtom(display, "CLIPBOARD", False); }

}  // namespace

void rememberClipboardOwner() {
    if (Display* display = glfwGetX11Display(); display != nullptr)
        demosClipboard = XGetSelectionOwner(display, clipboardOf(display));
}

void releaseClipboard() {
    Display* display = glfwGetX11Display();
    if (display == nullptr || demosClipboard == None) return;
    if (XGetSelectionOwner(display, clipboardOf(display)) == demosClipboard) {
        XSetSelectionOwner(display, clipboardOf(display), None, CurrentTime);
        XFlush(display);
    }
    demosClipboard = None;
}
