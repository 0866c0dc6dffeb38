/*
 * Builds an effect or a program from a shader file, picks a technique that validates, and passes
 * values to its parameters by key. load runs compile, which creates the object in the registry's
 * context and sets loaded, then prepare, which needs that flag; the setters need it too and share
 * one cache of handles. The type bits added by the derived constructors choose the branch at each
 * step. For an effect, nextPass walks the passes of the current technique, and the pass-state
 * calls act on the pass it stopped at.
 */
#include "shaders/GcgShader.h"

#include <cstdlib>
#include <iostream>

#include "fx/Setters.h"
#include "platform/Console.h"

// Keeps the address of the registry's context pointer rather than its value, so compile sees a
// context created after this object. That pointer variable must still exist whenever compile runs.
GcgShader::GcgShader(std::string shaderName, std::string file, fx::Context* const* registryContext)
    : context(registryContext) {
    name = std::move(shaderName);
    fileName = std::move(file);
    type = SHADER_TYPE_CG;
}

GcgShader::~GcgShader() {
    // The unbind needs a live program object, so it comes before the reset.
    if (program) {
        program->unbind();
        program.reset();
    }
    effect.reset();
    type = 0;
    name.clear();
    fileName.clear();
    parameters.clear();
    loaded = false;
}

int GcgShader::compile() {
    if ((type & SHADER_TYPE_CG) == 0) return 999;
    if (context == nullptr || *context == nullptr) return 999;
    fx::Context& ctx = **context;
    bool created = false;
    if (type & SHADER_TYPE_EFFECT) {
        effect = ctx.createEffectFromFile(fileName);
        created = effect != nullptr;
    } else if (type & (SHADER_TYPE_FRAGMENT | SHADER_TYPE_VERTEX)) {
        program = ctx.createVertexProgramFromFile(fileName);
        created = program != nullptr;
    } else {
        // With neither an effect nor a program bit there is nothing to create, yet the shader
        // counts as loaded. prepare then finds no object and reaches its final exit, so load does
        // not return for such a shader.
        loaded = true;
        return 0;
    }
    if (!created) {
        std::cout << fx::errorString(ctx.lastError()) << "\nListing: " << ctx.lastListing()
                  << std::flush;
        return 999;
    }
    loaded = true;
    return 0;
}

int GcgShader::prepare() {
    if (!loaded) return 999;
    if ((type & (SHADER_TYPE_FRAGMENT | SHADER_TYPE_VERTEX)) && program) {
        std::string log;
        if (!program->load(log)) std::cout << log << std::flush;
        return 0;
    }
    if ((type & SHADER_TYPE_EFFECT) && effect) {
        // Stops at the first technique that validates, so their order in the effect is the order
        // of preference. When none does, technique ends up null and chosenTechnique is not
        // written.
        for (technique = effect->firstTechnique(); technique != nullptr;
             technique = technique->next()) {
            if (technique->valid()) break;
            std::cout << "Could not validate technique " << technique->name() << ". Skipping.\n";
        }
        if (technique != nullptr) {
            chosenTechnique = technique;
            std::cout << "Using technique " << technique->name() << ".\n" << std::flush;
            return 0;
        }
        // Only the start-up ends the program; a live recompilation keeps the
        // effect in use and reports the failure like a compile error.
        if (!endProgramWithoutTechnique) {
            std::cout << "Could not find a suiting effect for your hardware\n" << std::flush;
            return 999;
        }
        showErrorBox("Could not find a suiting effect for your hardware", "Error");
        // POSIX passes on only the low eight bits of an exit status, so a waiting parent sees 999
        // - 3 * 256 = 231.
        std::exit(999);
    }
    std::cout << std::flush;
    std::exit(999);
}

// An empty name, or no effect, goes back to the technique prepare chose. An unknown name or one
// that does not validate returns false and leaves the current technique in place.
bool GcgShader::useTechnique(const std::string& techniqueName) {
    if (techniqueName.empty() || effect == nullptr) {
        technique = chosenTechnique;
        return technique != nullptr;
    }
    for (fx::Technique* candidate = effect->firstTechnique(); candidate != nullptr; candidate = candidate->next()) {
        if (candidate->name() == techniqueName && candidate->valid()) {
            technique = candidate;
            return true;
        }
    }
    return false;
}

int GcgShader::load() {
    const int result = compile();
    if (result != 0) return result;
    return prepare();
}

// False means only that the shader is not loaded; a missing parameter gives true with a null
// handle. Setting an absent key twice on a loaded shader thus returns 0 both times and raises
// lookups by one.
bool GcgShader::findParameter(const std::string& key, fx::Parameter*& handle) {
    if (!loaded) return false;
    const auto cached = parameters.find(key);
    if (cached != parameters.end()) {
        handle = cached->second;
        return true;
    }
    ++lookups;
    handle = nullptr;
    if (type & SHADER_TYPE_EFFECT) {
        if (effect) handle = effect->parameterBySemantic(key);
    } else if (program) {
        handle = program->parameterByName(key);
    }
    parameters[key] = handle;  // a missing parameter is looked up only once
    return true;
}

// The float setters all end here; values must hold at least count floats.
int GcgShader::setFloats(const std::string& key, const float* values, int count) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::setParameter(p, values, count);
    return 0;
}

int GcgShader::setFloat(std::string key, float x) { return setFloats(key, &x, 1); }

int GcgShader::setFloat2(std::string key, float x, float y) {
    const float v[2] = {x, y};
    return setFloats(key, v, 2);
}

int GcgShader::setFloat3(std::string key, float x, float y, float z) {
    const float v[3] = {x, y, z};
    return setFloats(key, v, 3);
}

int GcgShader::setFloat4(std::string key, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    return setFloats(key, v, 4);
}

int GcgShader::setFloat1v(std::string key, const float* v) { return setFloats(key, v, 1); }
int GcgShader::setFloat2v(std::string key, const float* v) { return setFloats(key, v, 2); }
int GcgShader::setFloat3v(std::string key, const float* v) { return setFloats(key, v, 3); }
int GcgShader::setFloat4v(std::string key, const float* v) { return setFloats(key, v, 4); }

int GcgShader::setMatrixArray(std::string key, int offset, int count, const float* matrices) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::setMatrixArrayRowMajor(p, offset, count, matrices);
    return 0;
}

int GcgShader::setMatrix(std::string key, const float* matrix) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::setMatrixRowMajor(p, matrix);
    return 0;
}

int GcgShader::setStateMatrix(std::string key, int matrix, int transform) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    // Checked before the casts, which rely on these constants having the same numbers as the
    // runtime's enums. The look-up comes first, so an unloaded shader returns 1 even for a bad
    // matrix or transform.
    if (matrix < SHADER_STATE_MODELVIEW || matrix > SHADER_STATE_MODELVIEW_PROJECTION ||
        transform < SHADER_TRANSFORM_IDENTITY || transform > SHADER_TRANSFORM_INVERSE_TRANSPOSE) {
        return 0;  // like any other call the runtime rejects, it changes nothing
    }
    fx::setStateMatrix(p, static_cast<fx::StateMatrix>(matrix),
                       static_cast<fx::StateTransform>(transform));
    return 0;
}

int GcgShader::enableTexture(std::string key) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::enableTexture(p);
    return 0;
}

int GcgShader::setTexture(std::string key, unsigned int texture) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::setTexture(p, texture);
    return 0;
}

int GcgShader::disableTexture(std::string key) {
    fx::Parameter* p = nullptr;
    if (!findParameter(key, p)) return 1;
    fx::disableTexture(p);
    return 0;
}

GcgEffect::GcgEffect(std::string shaderName, std::string file, fx::Context* const* registryContext)
    : GcgShader(std::move(shaderName), std::move(file), registryContext) {
    type |= SHADER_TYPE_EFFECT;
}

// A null pass means the walk has not begun. Running past the last pass makes it null again, so the
// next call starts over; a loop left early resumes from where it stopped.
bool GcgEffect::nextPass() {
    if (technique == nullptr) {
        pass = nullptr;
        return false;
    }
    pass = (pass == nullptr) ? technique->firstPass() : pass->next();
    return pass != nullptr;
}

void GcgEffect::setPassState() {
    if (pass != nullptr) pass->setState();
}

void GcgEffect::resetPassState() {
    if (pass != nullptr) pass->resetState();
}

GcgVertexShader::GcgVertexShader(std::string shaderName, std::string file,
                                 fx::Context* const* registryContext)
    : GcgShader(std::move(shaderName), std::move(file), registryContext) {
    profile = fx::latestVertexProfile();
    // Returning here leaves the vertex bit unset, so compile will create no program.
    if (profile == fx::Profile::Unknown) {
        showErrorBox("Invalid Profile Type", "Error");
        return;
    }
    type |= SHADER_TYPE_VERTEX;
}

// Returns the old flag and flips it: from true, the calls give true, then false, and the flag is
// true again for the next loop. Calls must therefore run until false, or the next loop gets no
// pass.
bool GcgVertexShader::nextPass() {
    const bool pending = passPending;
    passPending = !passPending;
    return pending;
}
