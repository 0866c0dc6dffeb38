#pragma once

#include <string>

#include "Image.h"

// The program's icon: the castle on its moat under the orbiting light, in a
// rounded square with a clear surround, side x side pixels.
Image programIcon(int side);

// Writes programIcon(side) to path as a PNG; throws when it cannot.
void writeProgramIcon(const std::string& path, int side);
