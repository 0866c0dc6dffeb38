/*
 * Turns saved files reported by the folder watcher into recompiled effects. One call to start sets
 * up the watch; after that each poll drains the watcher, maps every saved file to the registry
 * entries it affects, and has the registry rebuild them. The watcher pointer doubles as the on/off
 * state: it is null before start and after a failed one, and poll then returns 0 at once.
 */
#include "shaders/EffectReloader.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "hud/GTextRenderer.h"
#include "platform/FolderWatcher.h"
#include "platform/PathUtil.h"
#include "shaders/GShaderRegistry.h"

namespace fs = std::filesystem;

EffectReloader::EffectReloader() = default;
EffectReloader::~EffectReloader() = default;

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
    const std::vector<std::string> savedFiles = watcher->savedFiles();
    for (const FolderWatcher::FolderChange& change : watcher->takeFolderChanges()) {
        if (change.back) {
            std::cout << "Watching " << change.folder << " again; its effects are recompiled\n" << std::flush;
        } else {
            std::cerr << "Warning: " << change.folder
                      << " was moved or deleted; reload on save waits for a folder of that name" << std::endl;
        }
    }
    // Each effect once, however many of its files were saved together.
    std::vector<std::pair<std::string, int>> keys;
    for (const std::string& saved : savedFiles) {
        const fs::path path(saved);
        // Only files directly inside the include folder count as includes. They skip the extension
        // test below and select every registered effect.
        const bool include = path.parent_path() == fs::path(includeFolder);
        if (!include && path.extension() != ".glfx") continue;  // editors' temporary and backup files
        for (const auto& [key, shader] : registry->shaders) {
            if (shader == nullptr) continue;
            // Only the file names are compared, not the folders. The registry spells its paths
            // with backslashes, which are no separators outside Windows, so the path is converted
            // before filename() splits it.
            if (include || fs::path(toNativePath(shader->fileName)).filename() == path.filename()) {
                const std::pair<std::string, int> entry(key, shader->type);
                if (std::find(keys.begin(), keys.end(), entry) == keys.end()) keys.push_back(entry);
            }
        }
    }
    // The registry may swap a shader while this loop runs: it walks the copied keys.
    const int failedBefore = registry->failedRecompiles;
    for (const auto& [key, type] : keys) {
        registry->recompileShader(key, type);
        ++recompiled;
    }
    // The registry's failure count is a running total, so the difference belongs to this batch: 3
    // before and 4 after means one failure.
    if (recompiled > 0) {
        GTextRenderer::instance().addMessage(
            GShaderRegistry::recompileMessage(recompiled, registry->failedRecompiles - failedBefore));
    }
    return recompiled;
}
