#pragma once

#include <string>
#include <vector>

// Files saved in watched folders (inotify). A file counts as saved when a
// writer closes it or when another file is renamed onto its name, so editors
// that save in place and editors that write a new file and rename it both
// count. Polled without blocking, once a frame.
class FolderWatcher {
public:
    FolderWatcher();
    ~FolderWatcher();
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // False when the folder cannot be watched (missing, or no inotify).
    bool watch(const std::string& folder);
    // Paths ("folder/name") saved since the last call, each once, in order.
    std::vector<std::string> savedFiles();

private:
    int fd = -1;
    std::vector<std::pair<int, std::string>> folders;  // watch descriptor, folder
};
