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
// Appends a pose as one line, whatever the user's locale. The file is written
// whole, so one that cannot be written (a full disk, a read-only folder) keeps
// what it held and never ends in a part of a line. Returns the number the new
// viewpoint has in the file (from 0), or -1 with the reason in why.
int appendViewpoint(const std::string& path, const GVec4f& position, const GVec4f& rotation, std::string& why);
// The line appendViewpoint writes for a pose (speed always 1).
std::string formatViewpointLine(const GVec4f& position, const GVec4f& rotation);
