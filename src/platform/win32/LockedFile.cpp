/*
 * Holds an exclusive lock on a file and reads or extends the file through the handle that owns the
 * lock. tryOnce opens or creates the file, locks it without waiting and confirms that the name
 * still leads to it; the handle then stays open until release. readAll and appendInPlace need that
 * handle and pass an explicit offset with each transfer, so neither relies on where the file
 * pointer stands.
 */
#include "platform/LockedFile.h"

#include "platform/SystemFolders.h"
#include "platform/win32/WideText.h"

#include <filesystem>

namespace {

// Used for both halves of the lock's length, so the range reaches far past the end and covers
// bytes appended later.
constexpr DWORD WHOLE_FILE = MAXDWORD;

HANDLE fileHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Volume and file index together identify a file while both handles are open. A failed query
// counts as different.
bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION first {}, second {};
    return GetFileInformationByHandle(a, &first) && GetFileInformationByHandle(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// Shared for everything, deletion included: a writer may replace the file
// while it is held (the lock goes with the old one, as on POSIX).
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// Held keeps the handle open. Busy means that another holder has the lock or the file was
// replaced, so a later try may succeed; Failed leaves its reason in why.
LockedFile::Attempt LockedFile::tryOnce(const std::string& path) {
    const std::wstring name = widen(path);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Opening a folder without backup semantics is refused as access denied, which would
        // mislead the user.
        why = code == ERROR_ACCESS_DENIED && std::filesystem::is_directory(std::filesystem::path(name))
                  ? "it is a folder"
                  : systemMessage(code);
        return Attempt::Failed;
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    if (GetFileType(file) != FILE_TYPE_DISK) {
        why = "not a regular file";
        release();
        return Attempt::Failed;
    }
    OVERLAPPED whole {};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WHOLE_FILE, WHOLE_FILE, &whole)) {
        // Another holder may have replaced the file between the open and the lock. The lock would
        // then sit on a file the name no longer reaches, and a second program could lock the new
        // one. No access rights are needed to compare identities.
        const HANDLE named = CreateFileW(name.c_str(), 0, SHARE_ALL, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool same = named != INVALID_HANDLE_VALUE && sameFile(file, named);
        if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
        if (same) return Attempt::Held;
    } else if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
        why = systemMessage(GetLastError());
        release();
        return Attempt::Failed;
    }
    release();
    return Attempt::Busy;
}

void LockedFile::release() {
    if (handle != NO_HANDLE) CloseHandle(fileHandle(handle));  // closing drops the lock
    handle = NO_HANDLE;
}

bool LockedFile::readAll(std::string& text, std::uintmax_t maxBytes, std::string& problem) const {
    text.clear();
    char block[1 << 14];
    for (;;) {
        // The bytes gathered so far give the next offset. With an explicit offset, reading at the
        // end can fail with ERROR_HANDLE_EOF, which is the normal finish here.
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD>(text.size());
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(text.size()) >> 32);
        DWORD got = 0;
        if (!ReadFile(fileHandle(handle), block, sizeof block, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF) return true;
            problem = systemMessage(GetLastError());
            return false;
        }
        if (got == 0) return true;
        text.append(block, got);
        // Checked after each block, so exactly maxBytes passes, and on failure text still holds
        // what was read.
        if (text.size() > maxBytes) {
            problem = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
            return false;
        }
    }
}

// oldSize must be the file's present length: the new bytes start there, and a failure cuts the
// file back to it so that no partial append remains.
bool LockedFile::appendInPlace(std::size_t oldSize, const std::string& bytes, std::string& problem) const {
    const HANDLE file = fileHandle(handle);
    // Adds to problem, so set the first reason before calling it. It returns false for the caller
    // to pass on.
    const auto cutBack = [&] {
        LARGE_INTEGER end {};
        end.QuadPart = static_cast<LONGLONG>(oldSize);
        if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
            problem += "; the file could not be cut back";
        return false;
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t offset = oldSize + done;
        OVERLAPPED at {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD wrote = 0;
        // A write of zero bytes counts as a failure, or the loop would never end.
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, &at) || wrote == 0) {
            problem = wrote == 0 && GetLastError() == ERROR_SUCCESS ? "the write made no progress"
                                                                     : systemMessage(GetLastError());
            return cutBack();
        }
        done += wrote;
    }
    if (!FlushFileBuffers(file)) {
        problem = systemMessage(GetLastError());
        return cutBack();
    }
    return true;
}

// Links are resolved first, so the folder tested is the one that holds the real file. The file
// need not exist yet.
bool folderTakesNewFiles(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path given(widen(path));
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(given, ec);
    const std::filesystem::path folder = (ec ? given : resolved).parent_path();
    return folderIsWritable(folder.empty() ? "." : narrow(folder.wstring()));
}

void removeFile(const std::string& path) { DeleteFileW(widen(path).c_str()); }
