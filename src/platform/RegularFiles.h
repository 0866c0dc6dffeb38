#pragma once

#include <cstdint>
#include <string>

// Files a user can replace are opened only when they are regular files: a
// folder, a device such as /dev/zero or a name the system cannot take fails at
// once with a reason, never with an exception and never by reading without end.

// Why path cannot be opened as a regular file ("no such file", "not a regular
// file" or the system's own message); empty when it can.
std::string regularFileProblem(const std::string& path);

// Reads a whole regular file of at most maxBytes into text; false with the
// reason in why.
bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& why);
