#include "shaders/EffectReloader.h"

#include <filesystem>
#include <iostream>

#include "hud/GTextRenderer.h"
#include "platform/FolderWatcher.h"
#include "platform/PathUtil.h"
#include "shaders/GShaderRegistry.h"

namespace fs = std::filesystem;

EffectReloader& EffectReloader::instance() {
    static EffectReloader* reloader = new EffectReloader();
    return *reloader;
}

bool EffectReloader::start(const std::string& effectFolder) {
    watcher = std::make_unique<FolderWatcher>();
    includeFolder = effectFolder + "/include";
    const bool watching = watcher->watch(effectFolder);
    watcher->watch(includeFolder);  // an effect folder may have no includes
    if (!watching) {
        std::cerr << "Warning: cannot watch " << effectFolder << "; effects are recompiled only with F1" << std::endl;
        watcher.reset();
    }
    return watching;
}

int EffectReloader::poll() {
    if (!watcher) return 0;
    int recompiled = 0;
    GShaderRegistry* registry = GShaderRegistry::instance();
    for (const std::string& saved : watcher->savedFiles()) {
        const fs::path path(saved);
        const bool include = path.parent_path() == fs::path(includeFolder);
        if (!include && path.extension() != ".glfx") continue;  // editors' temporary and backup files
        // The registry may swap a shader while this loop runs: walk a copy of the keys.
        std::vector<std::pair<std::string, int>> keys;
        for (const auto& [key, shader] : registry->shaders) {
            if (shader == nullptr) continue;
            if (include || fs::path(toNativePath(shader->fileName)).filename() == path.filename()) {
                keys.emplace_back(key, shader->type);
            }
        }
        for (const auto& [key, type] : keys) {
            registry->recompileShader(key, type);
            ++recompiled;
        }
    }
    if (recompiled > 0) GTextRenderer::instance().addMessage("Recompiled shaders...");
    return recompiled;
}
