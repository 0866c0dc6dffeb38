#pragma once

#include <memory>

#include "fx/Context.h"
#include "fx/Effect.h"
#include "fx/VertexProgram.h"
#include "shaders/GShader.h"

// The shader on our effect runtime: compiles in the registry's context,
// finds parameters by semantic (effects) or by name (programs) and caches
// each handle, null included, under the caller's name.
class GcgShader : public GShader {
public:
    GcgShader(std::string shaderName, std::string file, fx::Context* const* registryContext);
    ~GcgShader() override;

    int compile() override;
    int prepare() override;
    int load() override;
    bool nextPass() override { return false; }
    void setPassState() override {}
    void resetPassState() override {}
    int setFloat(std::string name, float x) override;
    int setFloat2(std::string name, float x, float y) override;
    int setFloat3(std::string name, float x, float y, float z) override;
    int setFloat4(std::string name, float x, float y, float z, float w) override;
    int setFloat1v(std::string name, const float* v) override;
    int setFloat2v(std::string name, const float* v) override;
    int setFloat3v(std::string name, const float* v) override;
    int setFloat4v(std::string name, const float* v) override;
    int setMatrixArray(std::string name, int offset, int count, const float* matrices) override;
    int setMatrix(std::string name, const float* matrix) override;
    int setStateMatrix(std::string name, int matrix, int transform) override;
    int enableTexture(std::string name) override;
    int setTexture(std::string name, unsigned int texture) override;
    int disableTexture(std::string name) override;
    bool useTechnique(const std::string& techniqueName) override;

    // How many handle look-ups the cache could not answer.
    int lookupCount() const { return lookups; }

    fx::Context* const* context;
    std::unique_ptr<fx::Effect> effect;
    fx::Technique* technique = nullptr;
    fx::Technique* chosenTechnique = nullptr;  // the one prepare validated
    // Whether prepare ends the program (999) when no technique validates: at
    // start-up, yes; during a live recompilation it returns 999 instead.
    bool endProgramWithoutTechnique = true;
    std::unique_ptr<fx::VertexProgram> program;
    fx::Profile profile = fx::Profile::Unknown;

protected:
    // Null when not loaded; otherwise the cached (possibly null) handle.
    bool findParameter(const std::string& name, fx::Parameter*& handle);
    int setFloats(const std::string& name, const float* values, int count);

private:
    int lookups = 0;
};

class GcgEffect : public GcgShader {
public:
    GcgEffect(std::string shaderName, std::string file, fx::Context* const* registryContext);
    bool nextPass() override;
    void setPassState() override;
    void resetPassState() override;

    fx::Pass* pass = nullptr;
};

class GcgVertexShader : public GcgShader {
public:
    GcgVertexShader(std::string shaderName, std::string file, fx::Context* const* registryContext);
    // One pass per loop: true, then false.
    bool nextPass() override;
};
