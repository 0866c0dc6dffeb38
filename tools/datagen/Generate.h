#pragma once

#include <string>

constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The program's icon, beside Data: what a desktop's menu shows.
constexpr const char* PROGRAM_ICON_FILE = "moatlight.png";
constexpr int PROGRAM_ICON_SIDE = 256;

// Writes OUTPUT/Data (models, textures, sky box, font, music), OUTPUT/camera.dat
// and the icon OUTPUT/moatlight.png.
// Throws on errors. The same bytes on every run.
void generateDemoContent(const std::string& outputFolder, const std::string& fontPath = DEFAULT_FONT);
