#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fx/Parameter.h"
#include "fx/ProgramObject.h"

namespace fx {

// A lone GLSL vertex program (the fragment stage stays fixed-function). Its
// parameters are its uniforms, found by name once it is loaded.
class VertexProgram final : public ParameterOwner {
public:
    const std::string& fileName() const { return path; }
    bool loaded() const { return program.linked(); }
    // Links the program; false with messages in `log`.
    bool load(std::string& log);
    void bind();
    void unbind();
    Parameter* parameterByName(const std::string& name) const;

    ProgramObject* activeProgram() const override;

private:
    friend class Context;
    explicit VertexProgram(std::string filePath) : path(std::move(filePath)) {}

    std::string path;
    ProgramObject program;
    std::vector<std::unique_ptr<Parameter>> parameters;
    bool bound = false;
};

}  // namespace fx
