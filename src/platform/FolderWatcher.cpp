#include "platform/FolderWatcher.h"

#include <algorithm>
#include <sys/inotify.h>
#include <unistd.h>

FolderWatcher::FolderWatcher() : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatcher::~FolderWatcher() {
    if (fd >= 0) close(fd);
}

bool FolderWatcher::watch(const std::string& folder) {
    if (fd < 0) return false;
    const int wd = inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
    if (wd < 0) return false;
    folders.emplace_back(wd, folder);
    return true;
}

std::vector<std::string> FolderWatcher::savedFiles() {
    std::vector<std::string> saved;
    if (fd < 0) return saved;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = read(fd, buffer, sizeof buffer);
        if (length <= 0) break;  // nothing more (EAGAIN) or the watch is gone
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || (event->mask & IN_ISDIR) != 0) continue;
            const auto folder = std::find_if(folders.begin(), folders.end(),
                                             [&](const auto& entry) { return entry.first == event->wd; });
            if (folder == folders.end()) continue;
            const std::string path = folder->second + "/" + event->name;
            if (std::find(saved.begin(), saved.end(), path) == saved.end()) saved.push_back(path);
        }
    }
    return saved;
}
