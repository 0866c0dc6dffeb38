#pragma once

// Seconds spent in each phase of the start-up, for the start-up benchmark.
struct StartupPhases {
    double sound = 0;    // sound list and music, on a thread of their own beside the window
    double window = 0;   // GLFW, window, GL entry points and state (and waiting for the sound)
    double data = 0;     // font, viewpoints, models, textures, water surfaces, light
    double effects = 0;  // the effect files, the sky box and the HUD
    double targets = 0;  // the off-screen render targets
};

// Everything before the first frame. Returns 0, or 999 when there is no
// window or GL context to run in. Fills phases when given.
int initialize(bool fullscreen = true, StartupPhases* phases = nullptr);
