#pragma once

#include <string>
#include <vector>

#include "math/GVec4f.h"

// A recorded camera pose: position, rotation angles (radians) and how many
// path segments per second the flight takes when it leaves this viewpoint.
struct GViewpoint {
    GVec4f position;
    GVec4f rotation;
    float speed = 1.0f;
};

constexpr const char* VIEWPOINT_FILE = "camera.dat";

// Reads one viewpoint per line of seven numbers; an empty list when the file is
// missing. A line that does not hold seven numbers is skipped.
std::vector<GViewpoint> loadViewpoints(const std::string& path = VIEWPOINT_FILE);
// Appends the current camera's pose as one line, whatever the user's locale.
// Nothing is written and nothing is reported when the file cannot be opened.
void appendViewpoint(const std::string& path = VIEWPOINT_FILE);
// The line appendViewpoint writes for a pose (speed always 1).
std::string formatViewpointLine(const GVec4f& position, const GVec4f& rotation);
