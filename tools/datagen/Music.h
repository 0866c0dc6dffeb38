#pragma once

#include <string>

// A synthesised soundtrack loop (drone, chords, drums) as 16-bit PCM WAV that
// joins seamlessly when it repeats.
void writeMusicLoop(const std::string& path);
