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

// One viewpoint per line, seven numbers: position, rotation angles about X,
// Y and Z in radians as the camera reads them, and the speed.
std::string cameraFileText();

// What the generator wrote last is kept beside the file under this suffix.
constexpr const char* GENERATED_SUFFIX = ".generated";

enum class CameraFileOutcome { Written, Unchanged, KeptTheUsers };

// Writes the flight to path where there is no file yet or where the file is
// still what the generator wrote last (or already the flight). A file that
// differs from both has viewpoints the user recorded and is kept; the flight
// is then only in path + GENERATED_SUFFIX.
CameraFileOutcome writeCameraFile(const std::string& path);
