/*
 * Finds out which files were saved in a set of folders by polling overlapped directory reads. Each
 * watched folder has one read outstanding; savedFiles collects those that have finished, turns
 * their records into paths and asks again. A folder that is gone from its name, or whose read
 * fails, is marked lost with watch -1, and watchAgain takes it up again at the end of a call once
 * a folder stands there. Both events are noted in changes, while the entry itself stays in
 * folders.
 */
#include "platform/FolderWatcher.h"

#include "platform/win32/WideText.h"

#include <algorithm>
#include <filesystem>

// One read of the folder's changes at a time, which the system fills while the
// demo draws; a folder moved or deleted is found by looking for it.
struct FolderWatcher::PendingChanges {
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped {};
    // The system writes here while a read is pending, so the object must stay where it is, which
    // is why copying is deleted. The records start with DWORD fields and need that alignment.
    alignas(DWORD) char buffer[1 << 14];

    explicit PendingChanges(const std::string& path) {
        // Backup semantics are what lets CreateFileW open a folder at all. Sharing deletion lets
        // others rename or delete the folder while it is watched.
        folder = CreateFileW(widen(path).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~PendingChanges() {
        if (folder != INVALID_HANDLE_VALUE) {
            // Cancelling only requests the end of the read. The wait that follows keeps buffer and
            // overlapped alive until the system has stopped using them.
            CancelIoEx(folder, &overlapped);
            DWORD ignored = 0;
            GetOverlappedResult(folder, &overlapped, &ignored, TRUE);
            CloseHandle(folder);
        }
        if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
    }
    PendingChanges(const PendingChanges&) = delete;
    PendingChanges& operator=(const PendingChanges&) = delete;

    // Starts the next read, which overwrites buffer: call it only when the records of the last one
    // have been used. Subfolders are not included.
    bool ask() {
        ResetEvent(overlapped.hEvent);
        return folder != INVALID_HANDLE_VALUE &&
               ReadDirectoryChangesW(folder, buffer, sizeof buffer, FALSE,
                                     FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE, nullptr,
                                     &overlapped, nullptr) != 0;
    }
};

namespace {

// One save often gives several records for a file, such as added and then modified; the first one
// fixes its place in the list.
void addOnce(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(widen(path)), error);
}

void addEveryFile(const std::string& folder, std::vector<std::string>& saved) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(widen(folder)), error)) {
        if (entry.is_regular_file(error)) names.push_back(narrow(entry.path().filename().wstring()));
    }
    // Directory iteration has no promised order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) addOnce(saved, folder + "/" + name);
}

}  // namespace

FolderWatcher::FolderWatcher() : events(0) {}

FolderWatcher::~FolderWatcher() = default;

bool FolderWatcher::watch(const std::string& folder) {
    auto pending = std::make_shared<PendingChanges>(folder);
    // A folder that cannot be watched now is not remembered, so watchAgain will not try it later.
    if (!pending->ask()) return false;
    folders.push_back({.watch = 0, .folder = folder, .pending = pending});
    return true;
}

void FolderWatcher::loseFolderAndBelow(const std::string& folder) {
    for (Watched& watched : folders) {
        // The slash keeps siblings apart: losing "data/maps" also loses "data/maps/old", but not
        // "data/maps2".
        const bool below = watched.folder.size() > folder.size() && watched.folder.starts_with(folder + "/");
        if (watched.watch < 0 || (watched.folder != folder && !below)) continue;
        watched.pending.reset();
        watched.watch = -1;
        changes.push_back({watched.folder, false});
    }
}

void FolderWatcher::watchAgain(std::vector<std::string>& saved) {
    for (Watched& watched : folders) {
        if (watched.watch >= 0 || !isFolder(watched.folder)) continue;
        auto pending = std::make_shared<PendingChanges>(watched.folder);
        if (!pending->ask()) continue;
        watched.pending = pending;
        watched.watch = 0;
        changes.push_back({watched.folder, true});
        // What the new folder holds may differ from what was read: all of it counts as saved.
        addEveryFile(watched.folder, saved);
    }
}

std::vector<std::string> FolderWatcher::savedFiles() {
    std::vector<std::string> saved;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        Watched& watched = folders[i];
        if (watched.watch < 0) continue;
        // The system follows a folder that moves: gone from its name, it is gone
        // (a deleted one is gone from its name as soon as it is delete-pending).
        if (!isFolder(watched.folder)) {
            loseFolderAndBelow(std::string(watched.folder));
            continue;
        }
        PendingChanges& pending = *watched.pending;
        DWORD length = 0;
        // Does not wait: ERROR_IO_INCOMPLETE just means that nothing has been reported yet.
        if (!GetOverlappedResult(pending.folder, &pending.overlapped, &length, FALSE)) {
            if (GetLastError() != ERROR_IO_INCOMPLETE) loseFolderAndBelow(std::string(watched.folder));
            continue;
        }
        if (length == 0) {
            addEveryFile(watched.folder, saved);  // more happened than the report holds
        }
        for (DWORD at = 0; at < length;) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(pending.buffer + at);
            // A rename counts under its new name, which catches programs that save to a temporary
            // file and rename it over the old one.
            const bool written = change->Action == FILE_ACTION_ADDED || change->Action == FILE_ACTION_MODIFIED ||
                                 change->Action == FILE_ACTION_RENAMED_NEW_NAME;
            // FileNameLength is in bytes and the name has no terminator: 10 bytes are the 5
            // letters of "a.txt".
            const std::string path = watched.folder + "/" +
                narrow(std::wstring(change->FileName, change->FileNameLength / sizeof(wchar_t)));
            if (written && !isFolder(path)) addOnce(saved, path);
            if (change->NextEntryOffset == 0) break;
            at += change->NextEntryOffset;
        }
        if (!pending.ask()) loseFolderAndBelow(std::string(watched.folder));
    }
    // Runs after the loop, so a folder replaced by another of the same name is lost and found
    // again within one call.
    watchAgain(saved);
    return saved;
}
