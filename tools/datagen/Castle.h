#pragma once

#include <string>

#include "Geometry.h"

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
constexpr float TILE = 64.0f;  // world units per texture repeat

// The land's height at (x, z), and the meadow texture's coordinates there (in
// repeats of the texture): measured along the surface, so that the banks are
// not stretched, and slowly warped, so that the repeats fall into no lattice.
float terrainHeight(float x, float z);
struct TextureCoordinates {
    float u, v;
};
TextureCoordinates meadowCoordinates(float x, float z);
// The land around the courtyard, its coordinates those of meadowCoordinates.
MeshData groundMesh();
}  // namespace castle
