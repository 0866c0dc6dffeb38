#pragma once

#include <string>

#include "Image.h"

// The alpine panorama around the scene, as six cube faces whose seams meet.
namespace sky {

constexpr int FACE_COUNT = 6;
// Texels along a side of each face image: a 1280 x 1024 screen at 60 degrees
// shows about 1770 pixels across a face at its centre, so it is never magnified.
constexpr int FACE_SIZE = 2048;
// What the panorama shows in a direction, for checks of its shapes.
enum class Surface { Sky, Cloud, Rock, Snow, Hill, Ground };
// Directions by azimuth (0 toward -z, growing toward +x) and elevation, in radians.
Surface surfaceAt(float azimuth, float elevation);
// The elevation of the mountain range's crest line, one value per azimuth.
float crestElevation(float azimuth);
// The lowest elevation snow may reach on the range in front at that
// elevation: its crest less the depth snow lies at under a crest of its slope
// (none under a crest as steep as a flank).
float lowestSnow(float azimuth, float elevation);
// Slot order of the sky box: up, down, south, west, north, east.
const char* faceName(int slot);
Image face(int slot, int size);
// The cube with texture coordinates that match face(), listed face by face.
void writeObj(const std::string& objPath, const std::string& mtlName, const std::string& mtlPath,
              float halfSize);

}  // namespace sky
