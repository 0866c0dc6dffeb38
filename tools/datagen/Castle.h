#pragma once

#include <string>

// The castle model: moat and pool water first, the hidden helper hull sixth.
// `textureFolder` is the folder the file names its textures in, as the program
// opens them ("Data/Models/castle").
void writeCastle(const std::string& path, const std::string& textureFolder);

// Where things stand, shared with the camera flight.
namespace castle {
constexpr float GROUND_Y = -148.0f;
constexpr float CENTER_X = 20.0f;
constexpr float CENTER_Z = 20.0f;
constexpr float WALL_HALF = 225.0f;  // wall centre lines around the centre
constexpr float MOAT_INNER = 255.0f;
constexpr float MOAT_OUTER = 325.0f;
constexpr float MOAT_WATER_Y = -156.0f;
constexpr float POOL_X = 175.0f;
constexpr float POOL_Z = 150.0f;
constexpr float POOL_RADIUS = 30.0f;
constexpr float POOL_WATER_Y = -145.0f;
}  // namespace castle
