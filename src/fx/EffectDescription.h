#pragma once

// What an effect file says, before anything reaches GL: parameters, GLSL
// blocks, techniques with passes and their render states.

#include <GL/glew.h>

#include <map>
#include <string>
#include <vector>

namespace fx {

enum class ValueType { Float, Vec2, Vec3, Vec4, Mat4, Sampler2D, Sampler2DShadow, SamplerCube };

bool isSampler(ValueType type);
// Floats one element of the type holds (0 for samplers).
int floatCount(ValueType type);
const char* glslTypeName(ValueType type);

// A place in an effect file or a file it includes, for messages.
struct SourceLocation {
    std::string file;
    int line = 0;
};

struct TextureParameterSetting {
    GLenum name = 0;  // GL_TEXTURE_MIN_FILTER, ...
    GLint value = 0;
};

struct ParameterDescription {
    ValueType type = ValueType::Float;
    std::string name;      // the GLSL identifier
    std::string semantic;  // the name drawing code looks it up by; the name when none is given
    int arraySize = 0;     // 0: not an array
    std::vector<float> defaults;
    int unit = -1;  // samplers: texture unit; -1 until assigned
    std::vector<TextureParameterSetting> samplerStates;
    SourceLocation where;
};

// Verbatim GLSL with the place it starts at, so that compiler messages point
// back into the effect file.
struct CodeBlock {
    std::string name;
    std::string text;
    int fileIndex = 0;  // index into EffectDescription::files
    int firstLine = 1;
};

enum class RenderStateKind {
    DepthTestEnable,
    DepthFunc,
    DepthMask,
    BlendEnable,
    BlendFunc,
    BlendEquation,
    CullFaceEnable,
    CullFace,
    FrontFace,
    ColorMask,
    PolygonOffsetFillEnable,
    PolygonOffset,
    PolygonMode,
    ClipPlane0Enable,
};

struct RenderStateAssignment {
    RenderStateKind kind = RenderStateKind::DepthTestEnable;
    GLint values[4] = {0, 0, 0, 0};
    GLfloat floats[2] = {0.0f, 0.0f};
};

struct PassDescription {
    std::string name;
    std::string vertexProgram;
    std::string fragmentProgram;
    std::vector<RenderStateAssignment> states;
    SourceLocation where;
};

struct TechniqueDescription {
    std::string name;
    std::string glslVersion;  // as written after #version; empty: the effect's
    std::vector<std::string> requiredExtensions;
    std::vector<PassDescription> passes;
    SourceLocation where;
};

struct EffectDescription {
    std::vector<std::string> files;  // the effect file first, then every file it includes
    std::string glslVersion = "330 compatibility";
    std::vector<ParameterDescription> parameters;
    std::vector<CodeBlock> sharedBlocks;
    std::map<std::string, CodeBlock> programs;
    std::vector<TechniqueDescription> techniques;
};

// Reads and checks an effect file (and its includes). On failure returns false
// with "file:line: message" lines in `listing`.
bool parseEffectFile(const std::string& path, EffectDescription& effect, std::string& listing);

}  // namespace fx
