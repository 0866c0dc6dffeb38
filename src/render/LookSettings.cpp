#include "render/LookSettings.h"

#include <array>

namespace {

const std::array<LookParameter, 5> PARAMETERS = {{
    {.key = "wave_strength", .label = "wave strength", .field = &LookSettings::waveStrength, .lowest = 0.0f, .highest = 4.0f},
    {.key = "wave_scale", .label = "wave scale", .field = &LookSettings::waveScale, .lowest = 0.25f, .highest = 4.0f},
    {.key = "glint_size", .label = "glint size", .field = &LookSettings::glintSize, .lowest = 0.25f, .highest = 4.0f},
    {.key = "exposure", .label = "exposure", .field = &LookSettings::exposure, .lowest = 0.25f, .highest = 4.0f},
    {.key = "bloom_strength", .label = "bloom strength", .field = &LookSettings::bloomStrength, .lowest = 0.0f,
     .highest = 2.0f},
}};

// The sharpness the water's glint was tuned at (data/CG/include/glint.glsl).
constexpr float TUNED_GLINT_POWER = 120.0f;

}  // namespace

std::span<const LookParameter> lookParameters() { return PARAMETERS; }

// A lobe twice as wide needs about a quarter of the power.
float glintPowerFor(float glintSize) { return TUNED_GLINT_POWER / (glintSize * glintSize); }
