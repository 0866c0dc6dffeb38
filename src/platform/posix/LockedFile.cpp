/*
 * Keeps a file open under an exclusive flock and reads or extends it through that same descriptor.
 * tryOnce makes one attempt without waiting for the lock: Held leaves the descriptor in handle,
 * where readAll and appendInPlace expect it, and Busy means that trying again may succeed. Reads
 * and writes pass their own offsets, so neither depends on the descriptor's file position.
 */
#include "platform/LockedFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
int descriptor(std::intptr_t handle) { return static_cast<int>(handle); }
}  // namespace

LockedFile::Attempt LockedFile::tryOnce(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == EISDIR ? "it is a folder" : std::strerror(errno);
        return Attempt::Failed;
    }
    handle = fd;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        why = "not a regular file";
        release();
        return Attempt::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat named {};
        // Between the open and the lock the path may have been removed or given to another file.
        // The lock would then guard a file nobody else finds by that name, so device and inode
        // must still match; otherwise the attempt ends as Busy.
        if (::stat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
            return Attempt::Held;
    } else if (errno != EWOULDBLOCK && errno != EINTR) {
        why = std::strerror(errno);
        release();
        return Attempt::Failed;
    }
    release();
    return Attempt::Busy;
}

void LockedFile::release() {
    if (handle != NO_HANDLE) ::close(descriptor(handle));  // closing drops the lock
    handle = NO_HANDLE;
}

bool LockedFile::readAll(std::string& text, std::uintmax_t maxBytes, std::string& problem) const {
    text.clear();
    char block[1 << 14];
    for (;;) {
        const ssize_t n = ::pread(descriptor(handle), block, sizeof block, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        text.append(block, static_cast<std::size_t>(n));
        // Checked after each block, so text can pass the limit by up to 16384 bytes before reading
        // stops, and it keeps what was read.
        if (text.size() > maxBytes) {
            problem = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
            return false;
        }
    }
}

// oldSize must be the file's present length, since a failure cuts the file back to it. With
// oldSize 100, a write that fails after 30 of 50 bytes leaves 130, which is cut to 100 again.
bool LockedFile::appendInPlace(std::size_t oldSize, const std::string& bytes, std::string& problem) const {
    const int fd = descriptor(handle);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(oldSize + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            problem = n < 0 ? std::strerror(errno) : "the write made no progress";
            if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0) problem += "; the file could not be cut back";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        problem = std::strerror(errno);
        if (::ftruncate(fd, static_cast<off_t>(oldSize)) != 0) problem += "; the file could not be cut back";
        return false;
    }
    return true;
}

bool folderTakesNewFiles(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    // For a link the folder of its target counts. realpath fails on a file not there yet, and the
    // folder in the path as given is used.
    if (char* resolved = ::realpath(path.c_str(), nullptr); resolved != nullptr) {
        folder = std::filesystem::path(resolved).parent_path().string();
        std::free(resolved);
    }
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

void removeFile(const std::string& path) { ::unlink(path.c_str()); }
