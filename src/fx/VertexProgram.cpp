/*
 * Links a vertex program and turns each active uniform into a Parameter owned by this object. Load
 * must succeed before parameterByName can find anything, and activeProgram gives the program only
 * between bind and unbind.
 */
#include "fx/VertexProgram.h"

namespace fx {

bool VertexProgram::load(std::string& log) {
    // A repeated load stops here, so the parameters are not added twice.
    if (program.linked()) return true;
    if (!program.link(log)) return false;
    for (const ActiveUniform& uniform : program.activeUniforms()) {
        ParameterDescription description;
        description.type = uniform.type;
        description.name = uniform.name;
        description.semantic = uniform.name;
        description.arraySize = uniform.arraySize;
        // The unit is the sampler's index among all parameters: a sampler listed after two
        // matrices gets unit 2.
        if (isSampler(uniform.type)) description.unit = static_cast<int>(parameters.size());
        parameters.push_back(std::make_unique<Parameter>(description, this));
    }
    std::vector<Parameter*> all;
    for (const auto& p : parameters) all.push_back(p.get());
    program.attachParameters(all);
    return true;
}

void VertexProgram::bind() {
    program.use();
    bound = true;
}

void VertexProgram::unbind() {
    // Without a bind of its own, it leaves GL's current program alone.
    if (bound) glUseProgram(0);
    bound = false;
}

Parameter* VertexProgram::parameterByName(const std::string& name) const {
    for (const auto& p : parameters) {
        if (p->name() == name) return p.get();
    }
    return nullptr;
}

ProgramObject* VertexProgram::activeProgram() const {
    return bound ? const_cast<ProgramObject*>(&program) : nullptr;
}

}  // namespace fx
