#pragma once

#include <memory>
#include <string>

class FolderWatcher;

// Effects follow their files: a saved effect file is recompiled in the next
// frame with the same messages as the recompile key, and a file that does not
// compile leaves the running effect as it was. A saved include recompiles
// every effect, since any of them may use it.
class EffectReloader {
public:
    EffectReloader();
    ~EffectReloader();  // where the folder watcher is a whole type
    // Watches the effect folder and its include folder; false when it cannot.
    bool start(const std::string& effectFolder);
    // Recompiles what was saved since the last call; returns how many effects.
    int poll();

private:
    std::unique_ptr<FolderWatcher> watcher;
    std::string includeFolder;
};
