/*
 * Opens and reads regular files, turning away folders, devices and pipes with a reason in words.
 * Opening checks the type on the descriptor, not the path, so the file checked is the file read
 * even if the path is replaced meanwhile. A descriptor from openRegularFile belongs to the caller,
 * who reads it in sequence or by offset and ends with closeFile; readRegularFile does the whole
 * round itself and gives back the complete text or an empty one.
 */
#include "platform/RegularFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string regularFileProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    return {};
}

int openRegularFile(const std::string& path, std::string& why) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "not a regular file";
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& why) {
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    struct stat status {};
    ::fstat(fd, &status);
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    // Compared before the resize, so a file over the limit costs no memory.
    if (size > maxBytes) {
        ::close(fd);
        why = maxBytes >= 1024 * 1024 ? "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB"
                                      : "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ok = false;
            break;
        }
        // The file ended before its stated size; the check after the loop turns this into a
        // failure.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // One byte more than its size said: a file that grows or shrinks while it
    // is read is being written by someone; what was read is not a version of it.
    char extra = 0;
    // For a stated size of 10, a file cut to 7 leaves done at 7, and one grown to 11 makes the
    // extra read return 1: both are refused. A failing extra read returns -1 and is refused too.
    if (ok && (done != text.size() || ::read(fd, &extra, 1) != 0)) {
        why = "it changed while it was read";
        ok = false;
    }
    ::close(fd);
    if (!ok) text.clear();
    return ok;
}

bool fileVersionOf(int fd, FileVersion& version) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return false;
    const auto ns = [](const timespec& at) { return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec; };
    // A program can set the modification time to any value, but doing so moves the change time, so
    // the two together show an edit that the first alone could hide.
    version = {.identity = static_cast<std::uint64_t>(status.st_ino),
               .size = static_cast<std::uint64_t>(status.st_size),
               .modifiedNs = ns(status.st_mtim),
               .changedNs = ns(status.st_ctim)};
    return true;
}

bool readFileAt(int fd, void* into, std::size_t count, std::uint64_t offset) {
    auto* at = static_cast<char*>(into);
    while (count > 0) {
        const ssize_t n = ::pread(fd, at, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end of the file before count bytes is a failure as well, and leaves the
        // buffer partly filled.
        if (n <= 0) return false;
        at += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Gives the result of one read, which may be fewer bytes than asked for: 0 at the end of the file,
// -1 with the reason in why.
long readFromFile(int fd, void* into, std::size_t count, std::string& why) {
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        return static_cast<long>(n);
    }
}

void closeFile(int fd) { ::close(fd); }

bool pathExists(const std::string& path) {
    struct stat status {};
    // Only ENOENT counts as absent: a path that cannot be examined, for lack of permission say, is
    // taken to exist.
    return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
}
