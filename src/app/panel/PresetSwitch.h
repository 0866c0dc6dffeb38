#pragma once

#include <string>

// Switches the running demo to the preset of that name ("low", "medium",
// "high"): the scene makes again what the preset sizes, the anti-aliasing
// switch starts as the preset starts it, and the images drawn in turns are
// drawn whole, as at a start. Says so on the console and in the message log.
// False for an unknown name; the preset already running changes nothing.
bool switchPreset(const std::string& name, double time);
