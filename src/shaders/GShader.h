#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fx {
class Parameter;
}

// Type bits of a shader.
constexpr std::uint8_t SHADER_TYPE_CG = 0x01;
constexpr std::uint8_t SHADER_TYPE_OTHER = 0x02;
constexpr std::uint8_t SHADER_TYPE_FRAGMENT = 0x10;
constexpr std::uint8_t SHADER_TYPE_VERTEX = 0x20;
constexpr std::uint8_t SHADER_TYPE_EFFECT = 0x40;

// Matrices and transforms of setStateMatrix.
constexpr int SHADER_STATE_MODELVIEW = 0;
constexpr int SHADER_STATE_PROJECTION = 1;
constexpr int SHADER_STATE_TEXTURE = 2;
constexpr int SHADER_STATE_MODELVIEW_PROJECTION = 3;
constexpr int SHADER_TRANSFORM_IDENTITY = 0;
constexpr int SHADER_TRANSFORM_TRANSPOSE = 1;
constexpr int SHADER_TRANSFORM_INVERSE = 2;
constexpr int SHADER_TRANSFORM_INVERSE_TRANSPOSE = 3;

// The interface every drawer shades through: compile from a file, walk the
// passes, set parameters by name. Setters return 1 while not loaded, else 0.
class GShader {
public:
    virtual ~GShader() = default;
    virtual int compile() = 0;
    virtual int prepare() = 0;
    virtual int load() = 0;
    virtual bool nextPass() = 0;
    virtual void setPassState() = 0;
    virtual void resetPassState() = 0;
    virtual int setFloat(std::string name, float x) = 0;
    virtual int setFloat2(std::string name, float x, float y) = 0;
    virtual int setFloat3(std::string name, float x, float y, float z) = 0;
    virtual int setFloat4(std::string name, float x, float y, float z, float w) = 0;
    virtual int setFloat1v(std::string name, const float* v) = 0;
    virtual int setFloat2v(std::string name, const float* v) = 0;
    virtual int setFloat3v(std::string name, const float* v) = 0;
    virtual int setFloat4v(std::string name, const float* v) = 0;
    virtual int setMatrixArray(std::string name, int offset, int count, const float* matrices) = 0;
    virtual int setMatrix(std::string name, const float* matrix) = 0;
    virtual int setStateMatrix(std::string name, int matrix, int transform) = 0;
    virtual int enableTexture(std::string name) = 0;
    virtual int setTexture(std::string name, unsigned int texture) = 0;
    virtual int disableTexture(std::string name) = 0;
    // Draws the next passes with the technique of that name when it is usable
    // here, or, given "", with the one chosen at load; false when there is none.
    virtual bool useTechnique(const std::string& techniqueName) { return techniqueName.empty(); }

    bool loaded = false;
    bool passPending = true;
    std::map<std::string, fx::Parameter*> parameters;  // handle cache by the caller's name
    std::string name;
    std::string fileName;
    std::uint8_t type = 0;
};
