#pragma once

#include <functional>
#include <string>

// The X server going away (killed, a remote session dropped) ends the run
// like SIGHUP: what the run measured or recorded so far is kept, then one
// line says why and the program ends with DISPLAY_LOST_EXIT. Xlib's own
// handler would print its message and exit at once, losing all of it.

constexpr int DISPLAY_LOST_EXIT = 1;

// Installs the handler; from then on a lost display calls keep (set by
// whenDisplayIsLost), which must not touch the window, the GL or the X server.
void watchForDisplayLoss();
void whenDisplayIsLost(std::function<void()> keep);

// When the window could not open: a line that says there is no display and
// how to run without one, or empty when a display was there to use.
std::string missingDisplayAdvice();
