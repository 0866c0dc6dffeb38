#pragma once

#include <string>

// Rasterises the printable ASCII codes of a TrueType font into one texture and
// writes the glyph table in the bitmap-font block format.
void writeBitmapFont(const std::string& ttfPath, const std::string& texturePath,
                     const std::string& tablePath);
