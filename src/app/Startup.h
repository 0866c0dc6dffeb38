#pragma once

// Everything before the first frame. Returns 0, or 999 when there is no
// window or GL context to run in.
int initialize(bool fullscreen = true);
