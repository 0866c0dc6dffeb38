#pragma once

#include <string>
#include <vector>

#include "render/LookSettings.h"

// look.ini: the look the control panel saved, one "key = value" line for each
// parameter, "#" starting a comment. A line that is not understood is refused
// with a warning naming the file and the line, and leaves its parameter as it
// was; the other lines still apply.
constexpr std::size_t MAX_LOOK_FILE_BYTES = 64 * 1024;

// Applies the lines of text to look; shownName names the file in warnings.
void parseLookSettings(const std::string& text, const std::string& shownName, LookSettings& look,
                       std::vector<std::string>& warnings);
// Every parameter, in the table's order, each read back as the same value.
std::string formatLookSettings(const LookSettings& look);

// Reads the file into look when there is one (a missing file is no warning).
void readLookFile(const std::string& path, const std::string& shownName, LookSettings& look,
                  std::vector<std::string>& warnings);
// Writes the whole file or nothing; false with why.
bool writeLookFile(const std::string& path, const LookSettings& look, std::string& why);
