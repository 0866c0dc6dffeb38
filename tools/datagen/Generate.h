#pragma once

#include <string>

constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes OUTPUT/Data (models, textures, sky box, font, music) and OUTPUT/camera.dat.
// Throws on errors. The same bytes on every run.
void generateDemoContent(const std::string& outputFolder, const std::string& fontPath = DEFAULT_FONT);
