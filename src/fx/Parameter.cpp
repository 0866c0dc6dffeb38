/*
 * Keeps a parameter's values on the CPU and passes them to GL when needed. A change to the floats
 * raises a version counter; the active program, if there is one, uploads at once, and other
 * programs compare versions when next used. The uniform buffer is refreshed by the same counter.
 * Textures are bound immediately when a program is active and otherwise just remembered.
 */
#include "fx/Parameter.h"

#include <algorithm>

#include "fx/ProgramObject.h"

namespace fx {

Parameter::Parameter(const ParameterDescription& description, ParameterOwner* parameterOwner)
    : desc(description), owner(parameterOwner) {
    // A parameter that is not an array has arraySize 0 but still needs room for one element.
    // Floats without a default stay zero.
    floats.assign(static_cast<size_t>(floatCount(desc.type) * std::max(1, desc.arraySize)), 0.0f);
    std::copy(desc.defaults.begin(), desc.defaults.end(), floats.begin());
}

Parameter::~Parameter() {
    if (buffer != 0) glDeleteBuffers(1, &buffer);
}

GLuint Parameter::uniformBuffer() const {
    // bufferVersion starts at 0 and changeCount at 1, so the first call always fills the buffer.
    if (buffer != 0 && bufferVersion == changeCount) return buffer;
    if (buffer == 0) glGenBuffers(1, &buffer);
    // New storage with every change (orphaning): draws still reading the old
    // values keep them and nothing waits for them.
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(floats.size() * sizeof(float)), floats.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    bufferVersion = changeCount;
    return buffer;
}

GLenum Parameter::textureTarget() const {
    return desc.type == ValueType::SamplerCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

void Parameter::changed() {
    // Counted first, because uploadIfChanged() compares this number with the one it last uploaded.
    ++changeCount;
    if (ProgramObject* program = owner->activeProgram()) {
        program->uploadIfChanged(*this);
    }
}

void Parameter::setFloats(const float* data, int count, int firstFloat) {
    if (data == nullptr || count <= 0 || firstFloat < 0) return;
    const size_t first = static_cast<size_t>(firstFloat);
    if (first >= floats.size()) return;
    // Excess input is dropped: with 20 floats stored, 8 values starting at 16 write just 4.
    const size_t n = std::min(static_cast<size_t>(count), floats.size() - first);
    const auto at = floats.begin() + static_cast<std::ptrdiff_t>(first);
    // The same values again (the same bones for the next mesh of a character,
    // the same light): nothing to upload.
    if (std::equal(data, data + n, at)) return;
    std::copy(data, data + n, at);
    changed();
}

void Parameter::setTexture(GLuint texture) {
    textureName = texture;
    textureSet = true;
    if (owner->activeProgram() != nullptr) bindTexture();
}

void Parameter::setTextureEnabled(bool on) {
    enabled = on;
    if (owner->activeProgram() == nullptr) return;
    if (on) {
        bindTexture();
    } else {
        unbindTexture();
    }
}

void Parameter::bindTexture() const {
    // glIsTexture is also false for a name that was deleted, or generated but never bound.
    if (!textureSet || desc.unit < 0 || glIsTexture(textureName) != GL_TRUE) return;
    GLint previousUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + desc.unit));
    glBindTexture(textureTarget(), textureName);
    // These settings belong to the texture object, so another parameter using the same texture may
    // have replaced them since the last bind.
    for (const TextureParameterSetting& state : desc.samplerStates) {
        glTexParameteri(textureTarget(), state.name, state.value);
    }
    glActiveTexture(static_cast<GLenum>(previousUnit));
}

void Parameter::unbindTexture() const {
    if (desc.unit < 0) return;
    GLint previousUnit = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previousUnit);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + desc.unit));
    glBindTexture(textureTarget(), 0);
    glActiveTexture(static_cast<GLenum>(previousUnit));
}

}  // namespace fx
