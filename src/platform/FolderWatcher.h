#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Files saved in watched folders (inotify). A file counts as saved when a
// writer closes it or when another file is renamed onto its name, so editors
// that save in place and editors that write a new file and rename it both
// count. Polled without blocking, once a frame.
//
// A watched folder that is moved away or deleted (with a folder that holds it)
// is watched again by its name as soon as a folder is there again: a folder
// replaced by a copy is followed, and every file in the new one counts as saved.
class FolderWatcher {
public:
    FolderWatcher();
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // False when the folder cannot be watched (missing, or the system cannot watch it).
    bool watch(const std::string& folder);
    // Paths ("folder/name") saved since the last call, each once, in order.
    std::vector<std::string> savedFiles();

    // A watched folder that went away or came back, in the order it happened.
    struct FolderChange {
        std::string folder;
        bool back = false;  // false: moved away or deleted
    };
    // What changed since the last call (savedFiles finds it).
    std::vector<FolderChange> takeFolderChanges();

private:
    struct PendingChanges;  // the system's report in the making, where it has one of its own
    struct Watched {
        std::intptr_t watch = -1;  // the system's watch; -1 while the folder is away
        std::string folder;
        std::shared_ptr<PendingChanges> pending;
    };
    std::intptr_t events = -1;  // where the system reports changes (inotify), -1 when it cannot
    std::vector<Watched> folders;
    std::vector<FolderChange> changes;
    void loseFolderAndBelow(const std::string& folder);
    void watchAgain(std::vector<std::string>& saved);
};
