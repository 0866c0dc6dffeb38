#include "platform/WholeFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/PathUtil.h"

namespace {

std::string reason() { return std::strerror(errno); }

// Where the temporary file beside `path` goes: its folder, or the working folder.
std::string temporaryFolderFor(const std::string& path) {
    const std::string folder = folderOf(path);
    return folder.empty() ? "." : folder;
}

// How long a pipe's reader may take nothing before the write gives up.
constexpr int PIPE_PATIENCE_MS = 5000;

bool writeAll(int fd, std::string_view bytes, std::string& why) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd ready{.fd = fd, .events = POLLOUT, .revents = 0};
            const int answer = ::poll(&ready, 1, PIPE_PATIENCE_MS);
            if (answer > 0 || (answer < 0 && errno == EINTR)) continue;
            why = answer == 0 ? "its reader took nothing for " + std::to_string(PIPE_PATIENCE_MS / 1000) + " s" : reason();
            return false;
        }
        if (n <= 0) {
            why = n < 0 ? reason() : "the write made no progress";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string followedLinks(const std::string& path) {
    if (char* resolved = ::realpath(path.c_str(), nullptr); resolved != nullptr) {
        std::string whole = resolved;
        std::free(resolved);
        return whole;
    }
    // A link to a file not there yet names the file to make (as many links
    // in a row as the system itself follows).
    constexpr int MOST_LINKS = 40;
    std::string at = path;
    for (int followed = 0; followed < MOST_LINKS; ++followed) {
        struct stat link {};
        if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return at;
        std::vector<char> target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(at.c_str(), target.data(), target.size() - 1);
        if (length <= 0) return at;
        const std::string named(target.data(), static_cast<std::size_t>(length));
        const std::string folder = folderOf(at);
        at = named.front() == '/' || folder.empty() ? named : folder + "/" + named;
    }
    return at;
}

bool writeWholeFile(const std::string& givenPath, std::string_view bytes, std::string& why) {
    // A link is followed: the file it names is replaced (or made), the link stays.
    const std::string path = followedLinks(givenPath);
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe: nothing to replace, only to write into, and
        // never waited for: a FIFO nobody reads is refused at once.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = errno == ENXIO ? "no program reads it" : reason();
            return false;
        }
        const bool written = writeAll(fd, bytes, why);
        const bool closed = ::close(fd) == 0;
        if (written && !closed) why = reason();
        return written && closed;
    }
    std::string temporary = temporaryFolderFor(path) + "/.moatlight-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = reason();
        return false;
    }
    temporary = name.data();
    // A replaced file keeps its permissions; a new one gets the usual ones of a
    // file the user makes, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, exists ? (existing.st_mode & 07777) : (0666 & ~mask));
    // And its owner, where the writer may give it away (root writing a user's
    // file); otherwise the file becomes the writer's, as any new file would.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()))
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    bool ok = writeAll(fd, bytes, why);
    if (ok && ::fsync(fd) != 0) {
        why = reason();
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        why = reason();
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        why = reason();
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

namespace {

// Makes and removes a temporary file in folder, as the writers name theirs.
bool folderTakesTemporaryFile(const std::string& folder, const std::string& suffix, std::string& why) {
    std::string pattern = folder + "/.moatlight-XXXXXX" + suffix;
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        why = reason();
        return false;
    }
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

}  // namespace

bool canWriteFile(const std::string& givenPath, std::string& why, const std::string& temporarySuffix) {
    // The writers follow a link to the file it names: so does the check.
    const std::string path = followedLinks(givenPath);
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            why = "it is a folder";
            return false;
        }
        if (::access(path.c_str(), W_OK) != 0) {
            why = reason();
            return false;
        }
        // A device or a pipe is written in place; a file is replaced by a new one beside it.
        return !S_ISREG(existing.st_mode) || folderTakesTemporaryFile(temporaryFolderFor(path), temporarySuffix, why);
    }
    if (errno != ENOENT) {
        why = reason();  // "File name too long", "Not a directory", …
        return false;
    }
    // The name itself, made and removed: a folder that is missing or takes no
    // new file, or a name longer than the file system takes, fails here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = reason();
        return false;
    }
    ::close(fd);
    ::unlink(path.c_str());
    return folderTakesTemporaryFile(temporaryFolderFor(path), temporarySuffix, why);
}
