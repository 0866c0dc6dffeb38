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
