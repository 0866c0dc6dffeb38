#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fx/EffectDescription.h"
#include "fx/Parameter.h"
#include "fx/ProgramObject.h"
#include "fx/RenderStates.h"

namespace fx {

class Context;
class Effect;
class Technique;

class Pass {
public:
    Pass(Technique& technique, PassDescription description, ProgramObject* program);

    const std::string& name() const { return desc.name; }
    Pass* next() const;
    // Uses the program, uploads what changed, binds the enabled textures and
    // applies the pass's render states.
    void setState();
    // Puts back every state the pass set and leaves no program in use.
    void resetState();
    ProgramObject* program() const { return linkedProgram; }

private:
    Technique& owner;
    PassDescription desc;
    ProgramObject* linkedProgram;  // owned by the effect; null when the technique is unsupported
    SavedRenderStates saved;
};

class Technique {
public:
    Technique(Effect& effect, const TechniqueDescription& description, bool supported);

    const std::string& name() const { return techniqueName; }
    Technique* next() const;
    Pass* firstPass() const { return passes.empty() ? nullptr : passes.front().get(); }
    // This GL offers what the technique asks for and every pass has a linked program.
    bool valid() const;
    bool supported() const { return isSupported; }
    Effect& effect() const { return owner; }

private:
    friend class Effect;
    friend class Pass;
    Effect& owner;
    std::string techniqueName;
    bool isSupported;
    std::vector<std::unique_ptr<Pass>> passes;
    size_t index = 0;
};

// A loaded effect file: its parameters with their values, its techniques and
// the GL programs of their passes.
class Effect final : public ParameterOwner {
public:
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const std::string& fileName() const { return path; }
    Technique* firstTechnique() const;
    Technique* techniqueAfter(const Technique& technique) const;
    Parameter* parameterBySemantic(const std::string& semantic) const;
    Parameter* parameterByName(const std::string& name) const;

    ProgramObject* activeProgram() const override;

private:
    friend class Context;
    friend class Pass;
    Effect(Context& context, std::string path);
    // Builds the programs of every supported technique; false with messages in
    // `listing` when a program does not compile or link.
    bool build(const EffectDescription& description, std::string& listing);
    ProgramObject* programFor(const EffectDescription& description, const std::string& version,
                              const PassDescription& pass, std::vector<std::string>& files,
                              std::string& listing);

    Context& context;
    std::string path;
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<Technique>> techniques;
    std::map<std::string, std::unique_ptr<ProgramObject>> programs;
    Pass* activePass = nullptr;
};

}  // namespace fx
