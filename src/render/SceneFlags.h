#pragma once

// Bits of the scene flag word: the debug displays and what the object pass draws.
constexpr int SCENE_DRAW_HITBOXES = 0x10;
constexpr int SCENE_DRAW_SKELETONS = 0x20;
constexpr int SCENE_DRAW_BOUNDING_SPHERES = 0x80;
constexpr int SCENE_DRAW_SKYBOX = 0x200;
constexpr int SCENE_DRAW_GRIDS = 0x1000;
constexpr int SCENE_NO_CULLING = 0x2000;
constexpr int SCENE_WIREFRAME = 0x8000;
// The final pass reads the scene image without its anti-aliasing filter (F5).
constexpr int SCENE_NO_ANTIALIASING = 0x10000;
// Surfaces whose finest map is magnified beyond two pixels a texel are magenta (F10).
constexpr int SCENE_SHOW_MAGNIFICATION = 0x20000;
