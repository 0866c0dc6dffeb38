#pragma once

#include <string>

namespace fx {

// The largest effect or include file read; a larger one is refused.
inline constexpr unsigned long long MAX_SOURCE_BYTES = 4ull * 1024 * 1024;

// The largest program source that includes may expand into: an include
// that fans out (each file including the next twice) grows without bound.
inline constexpr unsigned long long MAX_EXPANDED_SOURCE_BYTES = 16ull * 1024 * 1024;

// Reads an effect, include or program file into `text`. Only regular files of
// at most MAX_SOURCE_BYTES are read: a name the system cannot take (too long),
// a missing file, a folder or a device such as /dev/zero fail at once with the
// reason in `why`, never with an exception and never by reading without end.
bool readSourceFile(const std::string& path, std::string& text, std::string& why);

}  // namespace fx
