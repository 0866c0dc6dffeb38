/*
 * Answers small questions about ValueType for the parser and the GL side: whether it is a sampler,
 * how many floats it holds and how GLSL spells it.
 */
#include "fx/EffectDescription.h"

namespace fx {

bool isSampler(ValueType type) {
    return type == ValueType::Sampler2D || type == ValueType::Sampler2DShadow ||
           type == ValueType::SamplerCube;
}

int floatCount(ValueType type) {
    switch (type) {
        case ValueType::Float: return 1;
        case ValueType::Vec2: return 2;
        case ValueType::Vec3: return 3;
        case ValueType::Vec4: return 4;
        case ValueType::Mat4: return 16;
        default: return 0;
    }
}

const char* glslTypeName(ValueType type) {
    switch (type) {
        case ValueType::Float: return "float";
        case ValueType::Vec2: return "vec2";
        case ValueType::Vec3: return "vec3";
        case ValueType::Vec4: return "vec4";
        case ValueType::Mat4: return "mat4";
        case ValueType::Sampler2D: return "sampler2D";
        case ValueType::Sampler2DShadow: return "sampler2DShadow";
        case ValueType::SamplerCube: return "samplerCube";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new type lacks a case.
    return "float";
}

}  // namespace fx
