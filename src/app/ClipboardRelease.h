#pragma once

// The clipboard the demo holds (the panel's "copy as a camera.dat line") is
// given up before the window system shuts down: GLFW would otherwise hand it
// to the clipboard manager and wait for that manager's answer without bound,
// so a manager that never answers would hold the exit for ever.

// After the demo set the clipboard: remembers the window that now owns it.
void rememberClipboardOwner();
// Before the window system shuts down: gives the clipboard up if the demo
// still owns it (another program's clipboard since is left alone).
void releaseClipboard();
