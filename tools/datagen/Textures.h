#pragma once

#include "Image.h"

// Tileable surface textures of the castle and the characters, and the water's
// normal map. Everything is computed from hash noise: the same pixels every run.
namespace textures {

Image stone(int size);
Image stoneHeight(int size);  // grey: blocks high, mortar low
Image roofTiles(int size);
Image wood(int size);
Image grass(int size);
Image cobbles(int size);
Image waterNormals(int size);  // tangent-space normals of small waves, RGB = n * 0.5 + 0.5
Image hullWarning(int size);   // loud stripes for the helper mesh that must never show
// The fine grain laid over every surface close up: slopes of a grain height in
// red and green, its brightness in blue, each 0.5 on average (neutral).
Image detail(int size);

// Character materials.
Image cloth(int size, Color base);
Image beard(int size);
Image leather(int size, Color base);
Image metal(int size, Color base);
Image skin(int size);
// A grey height map from an image's brightness, stretched to the full range.
Image heightFromLuminance(int size, const Image& image);

}  // namespace textures
