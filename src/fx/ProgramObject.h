#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fx/EffectDescription.h"

namespace fx {

class Parameter;

// The generic vertex attribute numbers every program shares; the runtime binds
// these names before linking.
struct AttributeBinding {
    GLuint location;
    const char* name;
};
const std::vector<AttributeBinding>& standardAttributes();

struct ActiveUniform {
    std::string name;  // without a trailing "[0]"
    ValueType type;
    int arraySize;  // 0: not an array
};

// One linked GL program and where each parameter lives in it.
class ProgramObject {
public:
    ProgramObject() = default;
    ~ProgramObject();
    ProgramObject(const ProgramObject&) = delete;
    ProgramObject& operator=(const ProgramObject&) = delete;

    // Compiles one stage; on failure appends the compiler's messages, with
    // source numbers turned into file names, to `log`.
    bool addStage(GLenum stage, const std::string& source, const std::vector<std::string>& files,
                  std::string& log);
    bool link(std::string& log);
    bool linked() const { return isLinked; }
    GLuint id() const { return program; }

    std::vector<ActiveUniform> activeUniforms() const;
    // Finds where the parameters live and gives samplers their units.
    void attachParameters(const std::vector<Parameter*>& parameters);
    // Makes the program current and uploads every value that changed since.
    void use();
    void uploadIfChanged(Parameter& parameter);

private:
    struct Slot {
        GLint location;
        GLint activeSize;
        std::uint64_t uploadedVersion;
        GLint binding = -1;  // the uniform buffer binding of a parameter kept in a block; -1: a plain uniform
    };
    void upload(const Parameter& parameter, Slot& slot) const;

    GLuint program = 0;
    std::vector<GLuint> shaders;
    bool isLinked = false;
    std::unordered_map<const Parameter*, Slot> slots;
};

// Turns "0:12(5): error" style prefixes of a GL info log into "file:12:5: error".
std::string namedSourceLog(const std::string& log, const std::vector<std::string>& files);

}  // namespace fx
