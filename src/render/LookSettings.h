#pragma once

#include <span>

// The effects' parameters the picture was tuned with, which the control panel
// changes while the demo runs (and saves in look.ini when asked). The defaults
// are the tuned picture: each is a factor of 1 on what the effects draw,
// except the bloom's strength, the bloom effect's own 0.5. The water effect
// and the final picture's read them every frame.
struct LookSettings {
    float waveStrength = 1.0f;   // times the waves' slopes: steeper waves distort and sparkle more
    float waveScale = 1.0f;      // times the waves' size on the water: larger, bigger waves
    float glintSize = 1.0f;      // the sun glint's lobe on the water: larger, wider and dimmer
    float exposure = 1.0f;       // the final picture's brightness before its shoulder
    float bloomStrength = 0.5f;  // how much of the blurred highlights is added

    bool operator==(const LookSettings&) const = default;
};

// One look parameter: its key in look.ini, its label on the panel, its field
// and the range both accept.
struct LookParameter {
    const char* key;
    const char* label;
    float LookSettings::*field;
    float lowest, highest;
};

std::span<const LookParameter> lookParameters();

// The sun glint's Phong power at a glint size (the water effect's 120 at 1).
float glintPowerFor(float glintSize);
