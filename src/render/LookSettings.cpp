#include "render/LookSettings.h"

#include <array>

namespace {

const std::array<LookParameter, 5> PARAMETERS = {{
    {"wave_strength", "wave strength", &LookSettings::waveStrength, 0.0f, 4.0f},
    {"wave_scale", "wave scale", &LookSettings::waveScale, 0.25f, 4.0f},
    {"glint_size", "glint size", &LookSettings::glintSize, 0.25f, 4.0f},
    {"exposure", "exposure", &LookSettings::exposure, 0.25f, 4.0f},
    {"bloom_strength", "bloom strength", &LookSettings::bloomStrength, 0.0f, 2.0f},
}};

// The sharpness the water's glint was tuned at (data/CG/include/glint.glsl).
constexpr float TUNED_GLINT_POWER = 120.0f;

}  // namespace

std::span<const LookParameter> lookParameters() { return PARAMETERS; }

// A lobe twice as wide needs about a quarter of the power.
float glintPowerFor(float glintSize) { return TUNED_GLINT_POWER / (glintSize * glintSize); }
