#pragma once

#include <string>
#include <string_view>

// Files written whole or not at all: the bytes go into a temporary file beside
// the target, every write, the flush to the disk and the close are checked,
// and only then is it renamed onto the target. A write that fails therefore
// never leaves a part of a file behind nor destroys the file that was there.
// A replaced file keeps its permissions and (where the writer may give it
// away) its owner; a link is followed, the file it names is replaced.
// A target that exists and is not a regular file (a device such as /dev/null,
// a pipe) is written as it is, every write and the close checked.
// Returns false with the reason ("No space left on device", …) in why.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

// Whether a file could be written there, without touching one that exists:
// false with the reason when its folder is missing, the name is too long for
// the file system, or it cannot be written. The check makes and removes the
// temporary file where the writer makes it (its name ending in
// temporarySuffix), and a new file's own name, so that a run that could not
// save fails before it starts rather than at its end.
bool canWriteFile(const std::string& path, std::string& why, const std::string& temporarySuffix = "");

// path with its links followed: the file a writer replaces or makes (a link
// to a file not there yet names the file to make).
std::string followedLinks(const std::string& path);
