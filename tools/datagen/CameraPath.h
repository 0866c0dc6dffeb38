#pragma once

#include <string>
#include <vector>

struct Waypoint {
    float x, y, z;           // camera position
    float tx, ty, tz;        // what it looks at
    float speed;             // path segments per second when leaving it
};

// The opening flight: around the castle, through the gate, past both waters
// and the character block at every place it jumps to, up to an overview.
const std::vector<Waypoint>& openingFlight();

// Writes one viewpoint per line, seven numbers: position, rotation angles
// about X, Y and Z in radians as the camera reads them, and the speed.
void writeCameraFile(const std::string& path);
