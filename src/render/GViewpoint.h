#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "math/GVec4f.h"

// A recorded camera pose: position, rotation angles (radians) and how many
// path segments per second the flight takes when it leaves this viewpoint.
struct GViewpoint {
    GVec4f position;
    GVec4f rotation;
    float speed = 1.0f;
};

constexpr const char* VIEWPOINT_FILE = "camera.dat";
// The flight as the data generator made it, kept beside camera.dat (which
// Enter adds to): what a benchmark flies, so that two users' runs compare.
constexpr const char* GENERATED_VIEWPOINT_FILE = "camera.dat.generated";

// The largest camera.dat read: far beyond any flight (a line is about 70 bytes).
constexpr unsigned long long MAX_VIEWPOINT_FILE_BYTES = 16ull * 1024 * 1024;

// Reads one viewpoint per line of seven numbers; an empty list when the file is
// missing, is not a regular file or is larger than MAX_VIEWPOINT_FILE_BYTES. A
// line that does not hold seven numbers is skipped, and so is one whose
// numbers the flight cannot use (not finite, a negative speed). Warnings go to
// warnings (standard error by default).
std::vector<GViewpoint> loadViewpoints(const std::string& path = VIEWPOINT_FILE);
std::vector<GViewpoint> loadViewpoints(const std::string& path, std::ostream& warnings);
// The viewpoints of a file's text, as loadViewpoints counts them.
std::vector<GViewpoint> parseViewpoints(const std::string& text, const std::string& path, std::ostream& warnings);
// Appends a pose as one line, whatever the user's locale. Demos saving into
// the same file take turns (an advisory lock on it), so no line is lost and
// each number is unique. The file is written whole, so one that cannot be
// written (a full disk) keeps what it held and never ends in a part of a line;
// where its folder cannot take the temporary file but the file itself can be
// written, the line is appended in place and cut back when the write falls
// short. Returns the number the new viewpoint has in the flight (from 0,
// counted as loadViewpoints counts), or -1 with the reason in why. With a
// seed (the installed flight, for a user's own copy), a file that is missing
// or empty starts as the seed's text, in the same locked step as the append.
int appendViewpoint(const std::string& path, const GVec4f& position, const GVec4f& rotation, std::string& why,
                    const std::string& seed = "");
// The line appendViewpoint writes for a pose (speed always 1).
std::string formatViewpointLine(const GVec4f& position, const GVec4f& rotation);
