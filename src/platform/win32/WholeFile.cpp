/*
 * Replaces a file's whole content by writing a temporary file in the same folder and swapping it
 * over the target, so the old content stays in place until the new bytes are complete.
 * writeWholeFile does this for disk files and writes straight into devices and pipes; canWriteFile
 * tries similar steps without touching an existing target's content. Both resolve links first, so
 * the temporary lands beside the real file. Failures come back as false with the reason in why.
 */
#include "platform/WholeFile.h"

#include "platform/PathUtil.h"
#include "platform/win32/WideText.h"

#include <filesystem>
#include <random>

namespace {

// An empty folder becomes ".", because makeTemporaryFile appends "/" and a name, which would
// otherwise point at the root of the current drive.
std::string temporaryFolderFor(const std::string& path) {
    const std::string folder = folderOf(path);
    return folder.empty() ? "." : folder;
}

// A new file of a name nobody has, beside the target, as the POSIX side names its own.
HANDLE makeTemporaryFile(const std::string& folder, const std::string& suffix, std::string& made, std::string& why) {
    static std::mt19937_64 names{std::random_device{}()};
    constexpr int MOST_TRIES = 100;
    constexpr const char* LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < MOST_TRIES; ++attempt) {
        std::string name = folder + "/.moatlight-";
        for (int i = 0; i < 6; ++i) name += LETTERS[names() % 62];
        name += suffix;
        // CREATE_NEW makes the existence test and the creation one step, so two writers cannot end
        // up with the same file.
        const HANDLE file = CreateFileW(widen(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            made = name;
            return file;
        }
        // Only a taken name is worth another draw; an error such as a missing folder would come
        // back on each try.
        if (GetLastError() != ERROR_FILE_EXISTS) {
            why = systemMessage(GetLastError());
            return INVALID_HANDLE_VALUE;
        }
    }
    why = "no free temporary name";
    return INVALID_HANDLE_VALUE;
}

bool writeAll(HANDLE file, std::string_view bytes, std::string& why) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        constexpr std::size_t MOST_AT_ONCE = 1u << 30;
        DWORD wrote = 0;
        // WriteFile takes a 32-bit count, so large content goes in pieces: 2.5 GiB takes calls of
        // 1, 1 and 0.5 GiB when each writes all it is given.
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, MOST_AT_ONCE));
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) {
            why = systemMessage(GetLastError());
            return false;
        }
        // Success with nothing written would leave done unchanged and the loop endless.
        if (wrote == 0) {
            why = "the write made no progress";
            return false;
        }
        done += wrote;
    }
    return true;
}

}  // namespace

std::string followedLinks(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path wide(widen(path));
    // weakly_canonical accepts a path whose last parts do not exist yet, so a file still to be
    // made resolves too.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(wide, ec);
    return ec ? path : narrow(resolved.wstring());
}

bool writeWholeFile(const std::string& givenPath, std::string_view bytes, std::string& why) {
    const std::string path = followedLinks(givenPath);
    const std::wstring target = widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        why = "it is a folder";
        return false;
    }
    if (exists) {
        // A device or a pipe (NUL, \\.\pipe\…): nothing to replace, only to write into.
        const HANDLE device = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (device != INVALID_HANDLE_VALUE && GetFileType(device) != FILE_TYPE_DISK) {
            const bool written = writeAll(device, bytes, why);
            CloseHandle(device);
            return written;
        }
        // The handle does not share delete access, so keeping it open would make the replacement
        // below fail.
        if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
    }
    std::string temporary;
    const HANDLE file = makeTemporaryFile(temporaryFolderFor(path), "", temporary, why);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = writeAll(file, bytes, why);
    if (ok && !FlushFileBuffers(file)) {
        why = systemMessage(GetLastError());
        ok = false;
    }
    // The handle is closed even after a failure, but its error counts only when nothing failed
    // earlier, so why keeps the first reason.
    if (!CloseHandle(file) && ok) {
        why = systemMessage(GetLastError());
        ok = false;
    }
    const std::wstring written = widen(temporary);
    // ReplaceFileW keeps the replaced file's attributes and access rights; a new
    // file is moved into place.
    if (ok && exists && !ReplaceFileW(target.c_str(), written.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                      nullptr, nullptr)) {
        // When the replacement fails, a plain move over the target is tried, and its error is the
        // one reported.
        ok = MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (!ok) why = systemMessage(GetLastError());
    } else if (ok && !exists &&
               !MoveFileExW(written.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = systemMessage(GetLastError());
        ok = false;
    }
    if (!ok) DeleteFileW(written.c_str());
    return ok;
}

bool canWriteFile(const std::string& givenPath, std::string& why, const std::string& temporarySuffix) {
    const std::string path = followedLinks(givenPath);
    const std::wstring target = widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    std::string temporary;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            why = "it is a folder";
            return false;
        }
        // The temporary file below only tests the folder, so the target's own read-only mark has
        // to be looked at here.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            why = "Permission denied";
            return false;
        }
    } else {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND) {
            why = systemMessage(code);
            return false;
        }
        // The name itself, made and removed.
        const HANDLE made = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (made == INVALID_HANDLE_VALUE) {
            why = systemMessage(GetLastError());
            return false;
        }
        CloseHandle(made);
    }
    // writeWholeFile needs a second name in the folder, so a writable target alone is not enough.
    const HANDLE file = makeTemporaryFile(temporaryFolderFor(path), temporarySuffix, temporary, why);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileW(widen(temporary).c_str());
    return true;
}
