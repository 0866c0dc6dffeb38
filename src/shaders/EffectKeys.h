#pragma once

// The keys under which the registry holds the demo's effects: the one place
// where they are spelt, so that a misspelt key is a compile error rather than
// a draw that silently finds no effect.
namespace effect_keys {

inline constexpr const char* SPRITE = "cg_spriteshader";
inline constexpr const char* HUD = "cg_hudshader";
inline constexpr const char* SKINNING = "cg_skinningshader";
inline constexpr const char* SHADOW = "cg_shadowshader";
inline constexpr const char* SKY_BOX = "cg_skyboxshader";
inline constexpr const char* BILLBOARD = "cg_billboardshader";
inline constexpr const char* DEBUG_LINES = "cg_basicgreen";
inline constexpr const char* WATER = "cg_watershader";
inline constexpr const char* FULL_SCREEN_QUAD = "cg_basicFSQ";
inline constexpr const char* BLUR = "cg_blur";
inline constexpr const char* BLOOM = "cg_bloom";

}  // namespace effect_keys
