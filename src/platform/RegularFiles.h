#pragma once

#include <cstdint>
#include <string>

// Files a user can replace are opened only when they are regular files: a
// folder, a device such as /dev/zero, a FIFO or a name the system cannot take
// fails at once with a reason, never with an exception, never by waiting for a
// writer and never by reading without end.

// Why path cannot be opened as a regular file ("no such file", "not a regular
// file" or the system's own message); empty when it can.
std::string regularFileProblem(const std::string& path);

// Opens path for reading only when it is a regular file, without waiting on a
// FIFO that has no writer: the descriptor (close-on-exec), or -1 with the
// reason in why.
int openRegularFile(const std::string& path, std::string& why);

// Reads a whole regular file of at most maxBytes into text; false with the
// reason in why. A file that changes its size while it is read is refused.
bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& why);

// What tells two states of an open file apart: a file replaced or written
// while it was read has another version.
struct FileVersion {
    std::uint64_t identity = 0;  // the file itself (inode, file index)
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const FileVersion&) const = default;
};

// The version of the file open as fd; false when the system cannot say.
bool fileVersionOf(int fd, FileVersion& version);

// Reads count bytes at offset from fd (a retry after an interruption); false
// when fewer are there.
bool readFileAt(int fd, void* into, std::size_t count, std::uint64_t offset);

// Reads at most count bytes from fd's current place: the number read, or -1
// with the system's reason in why.
long readFromFile(int fd, void* into, std::size_t count, std::string& why);

void closeFile(int fd);

// Whether anything is at path (a file, a folder, a link to nothing is not).
bool pathExists(const std::string& path);
