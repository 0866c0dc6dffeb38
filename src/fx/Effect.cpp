/*
 * Turns a parsed effect description into GL programs and applies them pass by pass when drawing.
 * Effect::build creates the parameters first, then each technique with its passes, while
 * programFor compiles and links a program or hands back one already built from the same blocks.
 * When drawing, setState makes a pass current and resetState undoes it; activePass on the effect
 * connects the two and tells activeProgram what is in use. The effect owns parameters, techniques
 * and programs, and passes hold plain pointers to the programs.
 */
#include "fx/Effect.h"

#include "fx/Context.h"
#include "fx/GlslAssembler.h"

namespace fx {

Pass::Pass(Technique& technique, PassDescription description, ProgramObject* program)
    : owner(technique), desc(std::move(description)), linkedProgram(program) {}

// Finds this pass by address among its siblings, as a pass stores no index; the last one gives
// null. Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
// unsigned count.
Pass* Pass::next() const {
    const auto& passes = owner.passes;
    for (size_t i = 0; i + 1 < passes.size(); ++i) {
        if (passes[i].get() == this) return passes[i + 1].get();
    }
    return nullptr;
}

void Pass::setState() {
    Effect& effect = owner.effect();
    // Set before use() and bindTexture(), so that activeProgram() already answers with this pass's
    // program during those calls.
    effect.activePass = this;
    if (linkedProgram != nullptr) {
        linkedProgram->use();
        for (const auto& parameter : effect.parameters) {
            if (isSampler(parameter->type()) && parameter->textureEnabled()) parameter->bindTexture();
        }
    }
    saved.apply(desc.states);
}

void Pass::resetState() {
    saved.restore();
    glUseProgram(0);
    owner.effect().activePass = nullptr;
}

Technique::Technique(Effect& effect, const TechniqueDescription& description, bool supported)
    : owner(effect), techniqueName(description.name), isSupported(supported) {}

Technique* Technique::next() const { return owner.techniqueAfter(*this); }

bool Technique::valid() const {
    if (!isSupported || passes.empty()) return false;
    for (const auto& pass : passes) {
        if (pass->program() == nullptr || !pass->program()->linked()) return false;
    }
    return true;
}

Effect::Effect(Context& ctx, std::string filePath) : context(ctx), path(std::move(filePath)) {
    context.registerEffect(this);
}

// The body runs before the members are destroyed, so the program of a pass that was never reset is
// unbound first. The context must outlive the effect, since it is called here.
Effect::~Effect() {
    if (activePass != nullptr) glUseProgram(0);
    context.unregisterEffect(this);
}

Technique* Effect::firstTechnique() const {
    return techniques.empty() ? nullptr : techniques.front().get();
}

// Relies on build giving each technique its position in the list: with three techniques, index 2
// gives next = 3, which is not below the size, so the result is null.
Technique* Effect::techniqueAfter(const Technique& technique) const {
    const size_t next = technique.index + 1;
    return next < techniques.size() ? techniques[next].get() : nullptr;
}

Parameter* Effect::parameterBySemantic(const std::string& semantic) const {
    for (const auto& p : parameters) {
        if (p->semantic() == semantic) return p.get();
    }
    return nullptr;
}

Parameter* Effect::parameterByName(const std::string& name) const {
    for (const auto& p : parameters) {
        if (p->name() == name) return p.get();
    }
    return nullptr;
}

ProgramObject* Effect::activeProgram() const {
    return activePass != nullptr ? activePass->program() : nullptr;
}

ProgramObject* Effect::programFor(const EffectDescription& description, const std::string& version,
                                  const PassDescription& pass, std::vector<std::string>& files,
                                  std::string& listing) {
    // The version is part of the key because the same two blocks under another #version make
    // another program. A key looks like "330 compatibility|mainVS|mainFS".
    const std::string key = version + "|" + pass.vertexProgram + "|" + pass.fragmentProgram;
    const auto found = programs.find(key);
    if (found != programs.end()) return found->second.get();

    auto program = std::make_unique<ProgramObject>();
    bool ok = true;
    for (const auto& [stage, blockName] : {std::pair{GLenum(GL_VERTEX_SHADER), pass.vertexProgram},
                                           std::pair{GLenum(GL_FRAGMENT_SHADER), pass.fragmentProgram}}) {
        std::string source;
        // A failed stage does not end the loop, so the other stage is still tried and can report
        // its own errors; linking is then skipped.
        if (!assembleStage(description, version, stage, description.programs.at(blockName), files,
                           source, listing) ||
            !program->addStage(stage, source, files, listing)) {
            ok = false;
        }
    }
    if (ok && !program->link(listing)) {
        listing = pass.where.file + ":" + std::to_string(pass.where.line) + ": error: pass '" +
                  pass.name + "' (" + pass.vertexProgram + ", " + pass.fragmentProgram +
                  ") does not link\n" + listing;
        ok = false;
    }
    if (!ok) return nullptr;
    std::vector<Parameter*> all;
    for (const auto& p : parameters) all.push_back(p.get());
    program->attachParameters(all);
    ProgramObject* raw = program.get();
    programs[key] = std::move(program);
    return raw;
}

bool Effect::build(const EffectDescription& description, std::string& listing) {
    // Parameters come before techniques because programFor attaches the whole list to each program
    // it links.
    for (const ParameterDescription& p : description.parameters) {
        parameters.push_back(std::make_unique<Parameter>(p, this));
    }
    std::vector<std::string> files = description.files;
    bool ok = true;
    for (const TechniqueDescription& t : description.techniques) {
        const std::string version = t.glslVersion.empty() ? description.glslVersion : t.glslVersion;
        const bool supported = context.supports(version, t.requiredExtensions);
        auto technique = std::make_unique<Technique>(*this, t, supported);
        technique->index = techniques.size();
        for (const PassDescription& pass : t.passes) {
            ProgramObject* program = nullptr;
            // What this GL cannot offer is not compiled: validation turns it down.
            if (supported) {
                program = programFor(description, version, pass, files, listing);
                // programFor has already run when ok is tested, so one failure does not keep later
                // passes from being compiled and reported.
                ok = ok && program != nullptr;
            }
            technique->passes.push_back(std::make_unique<Pass>(*technique, pass, program));
        }
        techniques.push_back(std::move(technique));
    }
    return ok;
}

}  // namespace fx
