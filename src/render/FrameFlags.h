#pragma once

// Bits of the flag word that travels as the last argument of every render
// call: the application's word (GApplication::flags) with a pass bit added.
// Defined here, below the application, because the passes read and add them.
constexpr int APP_RECOMPILE_SHADERS = 0x1;
constexpr int APP_SHOW_FPS = 0x2;
// Never stored in GApplication: added to the copy handed to a pass.
constexpr int PASS_SHADOW = 0x4;
constexpr int PASS_WATER = 0x8;
// With PASS_SHADOW: only the models that stand still (the scene image's depth first).
// No bit of this word shares its value with a bit of the scene's word
// (SceneFlags.h): a drawable reads both, and a mix-up shows at once.
constexpr int PASS_STILL_ONLY = 0x40;
