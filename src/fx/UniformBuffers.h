#pragma once

#include <string>

#include "fx/EffectDescription.h"

namespace fx {

// Large arrays of vec4 or mat4 (a skeleton's bones) are kept in a uniform
// buffer of their own rather than among the program's plain uniforms. A GL
// sends a program's plain uniforms along with every draw whose values changed,
// the whole array each time (8 KB for 128 bones); a buffer is written only
// where its values change, and a draw then carries only the small values.
// GLSL 1.40 and later declare such blocks.
inline constexpr int UNIFORM_BUFFER_MIN_FLOATS = 256;

bool keptInUniformBuffer(const ParameterDescription& parameter, int glslVersion);

// The name of the block that holds the parameter in the GLSL source.
std::string uniformBlockName(const std::string& parameterName);

}  // namespace fx
