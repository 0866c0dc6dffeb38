#pragma once

#include <map>
#include <string>
#include <vector>

#include "fx/Context.h"
#include "shaders/GShader.h"

// The type every effect of the list is registered and recompiled with (0x41).
inline constexpr int EFFECT_LIST_TYPE = SHADER_TYPE_CG | SHADER_TYPE_EFFECT;

// One entry of the effect list that start-up registers.
struct EffectListEntry {
    const char* key;
    const char* fileName;
};

// Owns the effect context and every shader, by key.
class GShaderRegistry {
public:
    static GShaderRegistry* instance();
    ~GShaderRegistry();

    int addShader(const std::string& key, const std::string& fileName, int type);
    // Null for a key that is not registered; never registers one.
    GShader* getShader(const std::string& key) const;
    int beginShader(const std::string& key);
    int endShader(const std::string& key);
    // Reloads a registered key from its file; the old shader stays on failure.
    int recompileShader(const std::string& key, int type);
    // Registers every effect of the list, in order; 999 when any of them cannot
    // be loaded (each one is named on standard error).
    int loadShaders();

    static const std::vector<EffectListEntry>& effectList();
    // The message log's line after recompiling `count` effects of which
    // `failed` did not compile.
    static std::string recompileMessage(int count, int failed);

    // How many recompilations failed so far: recompileShader returns 0 either
    // way, and a caller that says "Recompiled" must know whether it did.
    int failedRecompiles = 0;
    bool contextCreated = false;
    fx::Context* cgContext = nullptr;
    std::map<std::string, GShader*> shaders;

private:
    GShaderRegistry() = default;
    // Creates and loads a shader; 0 and the new object, or 999.
    // startUp: an effect without a technique this GL validates ends the program
    // (999); otherwise the creation fails with 999 and the caller goes on.
    int createShader(const std::string& key, const std::string& fileName, int type, GShader*& created,
                     bool startUp = true);
};
