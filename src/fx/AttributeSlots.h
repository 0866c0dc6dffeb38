#pragma once

#include <GL/glew.h>

// The generic vertex attribute numbers, the same for every effect: the effect
// runtime binds its programs' inputs to them and the drawers feed them. Named
// here once, so that a drawer and an effect cannot disagree on a number.
namespace fx::slot {

inline constexpr GLuint POSITION = 0;    // aPosition
inline constexpr GLuint NORMAL = 2;      // aNormal
inline constexpr GLuint TEX_COORD = 8;   // aTexCoord
inline constexpr GLuint BONE_0 = 9;      // aBone0 to aBone3: (bone index, weight), slots 9 to 12
inline constexpr GLuint BONE_COUNT = 4;
inline constexpr GLuint TANGENT = 14;    // aTangent
inline constexpr GLuint BITANGENT = 15;  // aBitangent

}  // namespace fx::slot
