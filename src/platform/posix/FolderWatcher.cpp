/*
 * Reports files saved in watched folders, taken from one non-blocking inotify queue when
 * savedFiles is called. Events are matched to folders by watch number; an entry with watch -1 is a
 * folder that was lost but is still remembered. Each call first drains the queue, which may lose
 * folders, and then tries to watch the lost ones again, so a folder replaced in the meantime can
 * be back within the same call. Losses and returns are appended to changes, while saved paths are
 * returned, each once.
 */
#include "platform/FolderWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

// A file counts as saved when a writer closes it or when it is renamed into the folder, as
// programs do that save through a temporary file. IN_ONLYDIR makes the watch fail on a path that
// is not a folder.
constexpr uint32_t WATCHED_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

void addOnce(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

}  // namespace

FolderWatcher::FolderWatcher() : events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderWatcher::~FolderWatcher() {
    if (events >= 0) close(static_cast<int>(events));
}

bool FolderWatcher::watch(const std::string& folder) {
    if (events < 0) return false;
    const int wd = inotify_add_watch(static_cast<int>(events), folder.c_str(), WATCHED_EVENTS);
    if (wd < 0) return false;
    folders.push_back({.watch = wd, .folder = folder, .pending = nullptr});
    return true;
}

void FolderWatcher::loseFolderAndBelow(const std::string& folder) {
    // A folder moved with the one that holds it gets no event of its own.
    for (Watched& watched : folders) {
        // The slash keeps siblings out: losing /a/b also loses /a/b/c, but not /a/bc.
        const bool below = watched.folder.size() > folder.size() && watched.folder.starts_with(folder + "/");
        if (watched.watch < 0 || (watched.folder != folder && !below)) continue;
        inotify_rm_watch(static_cast<int>(events), static_cast<int>(watched.watch));
        // Removing a watch queues an IN_IGNORED event with the old number. With -1 stored here
        // that event finds no folder and is skipped, so the loss is reported once.
        watched.watch = -1;
        changes.push_back({watched.folder, false});
    }
}

void FolderWatcher::watchAgain(std::vector<std::string>& saved) {
    for (Watched& watched : folders) {
        std::error_code error;
        if (watched.watch >= 0 || !std::filesystem::is_directory(watched.folder, error)) continue;
        watched.watch = inotify_add_watch(static_cast<int>(events), watched.folder.c_str(), WATCHED_EVENTS);
        if (watched.watch < 0) continue;
        changes.push_back({watched.folder, true});
        // What the new folder holds may differ from what was read: all of it counts as saved.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(watched.folder, error)) {
            if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
        }
        // The directory iterator gives names in no set order; sorting makes the report repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) addOnce(saved, watched.folder + "/" + name);
    }
}

std::vector<std::string> FolderWatcher::savedFiles() {
    std::vector<std::string> saved;
    if (events < 0) return saved;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t length = read(static_cast<int>(events), buffer, sizeof buffer);
        if (length <= 0) break;  // nothing more (EAGAIN)
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events differ in size: the name, padding included, takes len bytes after the fixed
            // part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folder = std::find_if(folders.begin(), folders.end(),
                                             [&](const Watched& entry) { return entry.watch == event->wd; });
            if (folder == folders.end()) continue;  // a watch already given up
            if ((event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) {
                loseFolderAndBelow(std::string(folder->folder));
                continue;
            }
            if (event->len == 0 || (event->mask & IN_ISDIR) != 0) continue;
            addOnce(saved, folder->folder + "/" + event->name);
        }
    }
    watchAgain(saved);
    return saved;
}
