#pragma once

#include <functional>

#include "math/GMatrix16.h"

// The one home of debug-line drawing (skeletons, hit boxes, bounding volumes,
// camera outlines, grids): the matrix and colour go to the debug-line effect,
// its pass loop runs with polygons drawn as lines, and polygons are filled
// again afterwards unless the whole scene is in wireframe. `draw` issues the
// caller's own GL calls inside each pass. Nothing is drawn without the effect.
void drawDebugLines(const GMatrix16& modelViewProjection, const float colour[3], const std::function<void()>& draw);

// The current camera's projection, or the identity when there is no camera.
GMatrix16 currentProjection();
