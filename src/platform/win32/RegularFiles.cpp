/*
 * Opens and reads disk files only, turning away folders, devices and pipes with a reason.
 * openRegularFile checks the name before opening and the descriptor after; readRegularFile builds
 * on it, using the size from fileVersionOf to notice a file that changes under the read.
 * readFromFile is the bounded read that the loops of readRegularFile and readFileAt share. A
 * descriptor that openRegularFile returns is the caller's to close.
 */
#include "platform/RegularFiles.h"

#include "platform/win32/WideText.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

namespace {

std::int64_t nanoseconds(const LARGE_INTEGER& time) { return time.QuadPart * 100; }  // 100 ns ticks

// Asked of the file itself, not of its name: a device (NUL, CON) or a pipe
// opens as something other than a disk file.
bool isRegular(const std::string& path, std::string& why) {
    // Asks for no read access, since only the kind of file matters. Backup semantics let a folder
    // open too, so it is reported as not regular rather than as access denied.
    const HANDLE file = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        why = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? "no such file" : systemMessage(code);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information {};
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    if (!regular) why = "not a regular file";
    return regular;
}

}  // namespace

// An empty result means that the file is regular.
std::string regularFileProblem(const std::string& path) {
    std::string why;
    return isRegular(path, why) ? "" : why;
}

int openRegularFile(const std::string& path, std::string& why) {
    // Checked before the open: a pipe or a device is never opened at all.
    if (!isRegular(path, why)) return -1;
    // Binary mode keeps line ends and Ctrl+Z as they are; in text mode the bytes read would not
    // match the file's size. Child processes do not inherit the descriptor.
    const int fd = _wopen(widen(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        why = errno == ENOENT ? "no such file" : std::strerror(errno);
        return -1;
    }
    // The name may lead elsewhere since the check, so what was really opened is asked again.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        why = "not a regular file";
        _close(fd);
        return -1;
    }
    return fd;
}

bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& why) {
    const int fd = openRegularFile(path, why);
    if (fd < 0) return false;
    FileVersion version;
    fileVersionOf(fd, version);
    // Tested before text is resized, so an oversized file costs no memory. A file of exactly
    // maxBytes passes.
    if (version.size > maxBytes) {
        _close(fd);
        why = maxBytes >= 1024 * 1024 ? "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB"
                                      : "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.resize(static_cast<std::size_t>(version.size));
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const long n = readFromFile(fd, text.data() + done, text.size() - done, why);
        if (n < 0) {
            ok = false;
            break;
        }
        // An early end leaves done short, which the check below reports as a change.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    // One byte more than its size said: a file that grows or shrinks while it
    // is read is being written by someone; what was read is not a version of it.
    char extra = 0;
    // With a size of 10, stopping after 8 bytes fails the first test and an eleventh byte fails
    // the second. An error on the extra read counts as a change too.
    if (ok && (done != text.size() || _read(fd, &extra, 1) != 0)) {
        why = "it changed while it was read";
        ok = false;
    }
    _close(fd);
    if (!ok) text.clear();
    return ok;
}

// Two queries are needed because only the basic information carries the change time. On failure
// version is left untouched.
bool fileVersionOf(int fd, FileVersion& version) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION information {};
    FILE_BASIC_INFO times {};
    if (!GetFileInformationByHandle(handle, &information) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return false;
    // The halves join into one 64-bit number: high 1 and low 2 give 4294967298. The file index
    // tells files apart only within one volume.
    version = {.identity = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow,
               .size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow,
               .modifiedNs = nanoseconds(times.LastWriteTime),
               .changedNs = nanoseconds(times.ChangeTime)};
    return true;
}

// All or nothing: reaching the end before count bytes is a failure. It moves the descriptor's
// position, which later reads continue from.
bool readFileAt(int fd, void* into, std::size_t count, std::uint64_t offset) {
    if (_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return false;
    auto* at = static_cast<char*>(into);
    std::string why;
    while (count > 0) {
        const long n = readFromFile(fd, at, count, why);
        if (n <= 0) return false;
        at += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// May return fewer bytes than asked, so callers loop. Zero is the end of the file; why is set only
// on a negative result.
long readFromFile(int fd, void* into, std::size_t count, std::string& why) {
    // _read takes at most an unsigned int's worth at a time.
    constexpr std::size_t MOST_AT_ONCE = 1u << 30;
    const int n = _read(fd, into, static_cast<unsigned>(count < MOST_AT_ONCE ? count : MOST_AT_ONCE));
    if (n < 0) why = std::strerror(errno);
    return n;
}

void closeFile(int fd) { _close(fd); }

// Any other error, such as denied access, counts as existing, because the name may well be taken.
bool pathExists(const std::string& path) {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES ||
           (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND);
}
