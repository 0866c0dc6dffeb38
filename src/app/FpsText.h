#pragma once

#include <string>

// The frames-per-second text: the decimal digits of 1 / frameTime rounded to a
// whole number (no sign), then " fps", at most 19 characters.
std::string formatFps(double frameTime);
