/*
 * Creates, looks up, binds and replaces the demo's shaders, held by key in one map that owns them.
 * Start-up goes from loadShaders through addShader to createShader, and a live reload goes from
 * recompileShader to the same createShader. The fx context is made by the first addShader call and
 * shared by the shaders, so nothing can be created before that call. Most results are 0 for
 * success and 999 for failure, but an unknown key is not treated alike everywhere.
 */
#include "shaders/GShaderRegistry.h"

#include <iostream>

#include "hud/GHud.h"
#include "objects/GSkyBox.h"
#include "platform/Console.h"
#include "render/GScene.h"
#include "shaders/EffectKeys.h"
#include "shaders/GcgShader.h"

GShaderRegistry* GShaderRegistry::instance() {
    // Made on the first call and held by a plain pointer, so the end of the program does not run
    // the destructor by itself.
    static GShaderRegistry* registry = new GShaderRegistry();
    return registry;
}

const std::vector<EffectListEntry>& GShaderRegistry::effectList() {
    // Our effect files hold GLSL: the extension says so, folders and names stay.
    static const std::vector<EffectListEntry> list = {
        {effect_keys::SPRITE, "Data\\CG\\spriteshader.glfx"},
        {effect_keys::HUD, "Data\\CG\\hudshader.glfx"},
        {effect_keys::SKINNING, "Data\\CG\\skinningshader.glfx"},
        {effect_keys::SHADOW, "Data\\CG\\shadowshader.glfx"},
        {effect_keys::SKY_BOX, "Data\\CG\\skyboxshader.glfx"},
        {effect_keys::BILLBOARD, "Data\\CG\\billboardshader.glfx"},
        {effect_keys::DEBUG_LINES, "Data\\CG\\basicgreen.glfx"},
        {effect_keys::WATER, "Data\\CG\\watershader.glfx"},
        {effect_keys::FULL_SCREEN_QUAD, "Data\\CG\\basicfullscreenquad.glfx"},
        {effect_keys::BLUR, "Data\\CG\\blur.glfx"},
        {effect_keys::BLOOM, "Data\\CG\\bloom.glfx"},
    };
    return list;
}

GShaderRegistry::~GShaderRegistry() {
    // The shaders go first because they were built on the context deleted below.
    for (auto& [key, shader] : shaders) delete shader;
    shaders.clear();
    delete cgContext;
    cgContext = nullptr;
    contextCreated = false;
}

int GShaderRegistry::addShader(const std::string& key, const std::string& fileName, int type) {
    if (!contextCreated) {
        cgContext = new fx::Context();
        contextCreated = true;
    }
    if (type == 0) return 2;
    // A key that is already registered counts as success: the first shader stays and the new file
    // name is ignored.
    if (shaders.count(key) != 0) return 0;
    GShader* shader = nullptr;
    const int result = createShader(key, fileName, type, shader);
    // Only a shader that loaded enters the map, so a failed key stays unknown to getShader.
    if (result == 0) shaders[key] = shader;
    return result;
}

int GShaderRegistry::createShader(const std::string& key, const std::string& fileName, int type,
                                  GShader*& created, bool startUp) {
    if ((type & SHADER_TYPE_CG) == 0) return 999;
    GShader* shader = nullptr;
    // The effect bit is tested before the vertex bit: 0x41 makes an effect, 0x21 a vertex program,
    // and 0x11 ends in 999.
    if (type & SHADER_TYPE_EFFECT) {
        auto* effect = new GcgEffect(key, fileName, &cgContext);
        // Set before load() runs, so that a live recompilation already has the milder behaviour
        // while it loads.
        effect->endProgramWithoutTechnique = startUp;
        shader = effect;
    } else if (type & SHADER_TYPE_VERTEX) {
        shader = new GcgVertexShader(key, fileName, &cgContext);
    } else {
        return 999;  // fragment programs have no implementation
    }
    if (shader->load() == 999) {
        delete shader;
        return 999;
    }
    created = shader;
    return 0;
}

GShader* GShaderRegistry::getShader(const std::string& key) const {
    const auto it = shaders.find(key);
    return it == shaders.end() ? nullptr : it->second;
}

int GShaderRegistry::beginShader(const std::string& key) {
    GShader* found = getShader(key);
    // An unknown key gives 0, the same as success, although nothing was bound. A caller that must
    // know has to ask getShader.
    if (found == nullptr) return 0;
    if ((found->type & SHADER_TYPE_CG) == 0) return 999;
    auto* shader = static_cast<GcgShader*>(found);
    // For an effect this only selects the technique; no program is bound here, unlike the vertex
    // programs below.
    if (shader->type & SHADER_TYPE_EFFECT) {
        if (shader->effect && cgContext != nullptr && cgContext->isEffect(shader->effect.get())) {
            // Draw with the technique that validated, not blindly the first one.
            shader->technique = shader->chosenTechnique;
            return 0;
        }
        return 999;
    }
    if (shader->profile == fx::Profile::Unknown) return 999;
    fx::enableProfile(shader->profile);
    // prepare() runs only when the program is not loaded yet, so later calls go straight to the
    // bind.
    if (shader->program && (shader->program->loaded() || shader->prepare() != 999)) {
        shader->program->bind();
        return 0;
    }
    return 999;
}

int GShaderRegistry::endShader(const std::string& key) {
    GShader* found = getShader(key);
    if (found == nullptr) return 0;
    if ((found->type & SHADER_TYPE_CG) == 0) return 999;
    auto* shader = static_cast<GcgShader*>(found);
    if (shader->profile == fx::Profile::Unknown) return 999;
    if (shader->program) shader->program->unbind();
    fx::disableProfile(shader->profile);
    return 0;
}

int GShaderRegistry::recompileShader(const std::string& key, int type) {
    GShader* old = getShader(key);
    if (old == nullptr) return 999;
    const std::string fileName = old->fileName;
    GShader* replacement = nullptr;
    // The replacement is built completely while the old shader is still registered, so a failure
    // leaves the map untouched.
    const bool ok = createShader(key, fileName, type, replacement, false) == 0;
    if (ok) {
        // The map gets the new pointer before the old object is deleted. A pointer taken from
        // getShader earlier dangles after this, so callers must look the key up again.
        shaders[key] = replacement;
        delete old;  // nothing refers to it any more
        setConsoleColor(std::cout, ConsoleColor::LightGreen);
        std::cout << "Successfully recompiled shader \"" << key << "\"\n";
    } else {
        ++failedRecompiles;
        setConsoleColor(std::cout, ConsoleColor::LightRed);
        std::cout << "Error: shader \"" << key << "\" didn't compile!\n";
    }
    setConsoleColor(std::cout, ConsoleColor::Default);
    std::cout << std::flush;
    return 0;
}

std::string GShaderRegistry::recompileMessage(int count, int failed) {
    // For example, 3 effects with 1 failure give "Could not recompile 1 of 3 shaders: see the
    // console"; a count of 1 takes the singular.
    if (failed == 0) return "Recompiled shaders...";
    return "Could not recompile " + std::to_string(failed) + " of " + std::to_string(count) +
           (count == 1 ? " shader" : " shaders") + ": see the console";
}

int GShaderRegistry::loadShaders() {
    GScene::instance().skyBox = createDemoSkyBox(GScene::instance().quality.skyFaceSize);
    GScene::instance().hud = new GHud();
    // Every frame pass needs its effect: without one the window would stay black
    // or the castle invisible with nothing said. Each effect that fails is
    // named, then start-up ends.
    int result = 0;
    for (const EffectListEntry& entry : effectList()) {
        if (addShader(entry.key, entry.fileName, EFFECT_LIST_TYPE) != 0) {
            // The listing's first line says which file (the effect or an include) failed and why.
            const std::string listing = cgContext != nullptr ? cgContext->lastListing() : std::string();
            // Without a line break find returns npos and substr takes the whole listing. An empty
            // listing gives an empty reason, and the box then shows no colon.
            const std::string why = listing.substr(0, listing.find('\n'));
            showErrorBox(std::string("Could not load the effect ") + entry.fileName + (why.empty() ? "" : ": " + why),
                         "Error");
            result = 999;
        }
    }
    return result;
}
