#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fx/EffectDescription.h"

namespace fx {

class ProgramObject;

// Whatever owns parameters (an effect or a lone vertex program) and may have
// one of its GL programs in use right now.
class ParameterOwner {
public:
    virtual ProgramObject* activeProgram() const = 0;

protected:
    ~ParameterOwner() = default;
};

// One effect or program parameter. The value lives here, so a value set at any
// time reaches every program that uses the parameter when it is next in use.
class Parameter {
public:
    Parameter(const ParameterDescription& description, ParameterOwner* owner);
    ~Parameter();
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const std::string& name() const { return desc.name; }
    const std::string& semantic() const { return desc.semantic; }
    ValueType type() const { return desc.type; }
    int arraySize() const { return desc.arraySize; }
    int unit() const { return desc.unit; }
    GLenum textureTarget() const;

    // Floats in row-major order for matrices (column vectors), element after element.
    const std::vector<float>& values() const { return floats; }
    std::uint64_t version() const { return changeCount; }

    void setFloats(const float* data, int count, int firstFloat = 0);
    void setTexture(GLuint texture);
    void setTextureEnabled(bool enabled);
    GLuint texture() const { return textureName; }
    bool textureEnabled() const { return enabled; }

    // The uniform buffer that holds the values for programs that keep the
    // parameter in a block: made on first use, written again after a change.
    GLuint uniformBuffer() const;

    // Binds the texture on the sampler's unit with its sampler states, leaving
    // the active unit as it was.
    void bindTexture() const;
    void unbindTexture() const;

private:
    void changed();

    ParameterDescription desc;
    ParameterOwner* owner;
    std::vector<float> floats;
    // The uniform buffer and the version of the values it holds.
    mutable GLuint buffer = 0;
    mutable std::uint64_t bufferVersion = 0;
    std::uint64_t changeCount = 1;
    GLuint textureName = 0;
    bool textureSet = false;
    bool enabled = false;
};

}  // namespace fx
