#include "render/GViewpoint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "platform/LockedFile.h"
#include "platform/RegularFiles.h"
#include "platform/WholeFile.h"

namespace {

// Seven numbers separated by white space, read the same in every locale.
bool parseSeven(const std::string& line, float values[7]) {
    const char* p = line.data();
    const char* end = p + line.size();
    for (int i = 0; i < 7; ++i) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p < end && *p == '+') ++p;
        const auto [next, ec] = std::from_chars(p, end, values[i]);
        if (ec != std::errc()) return false;
        p = next;
    }
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return p == end;
}

void appendFixed(std::string& out, float value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    out.append(text, ec == std::errc() ? end : text);
}

}  // namespace

std::vector<GViewpoint> parseViewpoints(const std::string& text, const std::string& path, std::ostream& warnings) {
    std::vector<GViewpoint> viewpoints;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0, damaged = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        float v[7];
        if (!parseSeven(line, v)) {
            // A damaged line must not stop or stall the reading; blank lines are no damage.
            if (line.find_first_not_of(" \t\r") != std::string::npos) ++damaged;
            continue;
        }
        // Seven numbers, but not a pose the flight can reach: an infinite or NaN
        // number makes the camera NaN, a negative speed flies away backwards
        // for ever. Speed 0 holds the flight at the viewpoint, as it should.
        if (!std::all_of(v, v + 7, [](float x) { return std::isfinite(x); }) || v[6] < 0.0f) {
            warnings << "Warning: " << path << " line " << lineNumber
                     << ": a number is not finite or the speed is negative; the viewpoint is skipped" << std::endl;
            continue;
        }
        viewpoints.push_back({GVec4f(v[0], v[1], v[2], 0), GVec4f(v[3], v[4], v[5], 0), v[6]});
    }
    if (damaged > 0)
        warnings << "Warning: " << path << ": " << damaged << (damaged == 1 ? " line is" : " lines are")
                 << " not seven numbers; skipped" << std::endl;
    return viewpoints;
}

std::vector<GViewpoint> loadViewpoints(const std::string& path) { return loadViewpoints(path, std::cerr); }

std::vector<GViewpoint> loadViewpoints(const std::string& path, std::ostream& warnings) {
    std::string text, why;
    if (!readRegularFile(path, MAX_VIEWPOINT_FILE_BYTES, text, why)) {
        warnings << "Warning: cannot read " << path << " (" << why << "); there is no opening flight." << std::endl;
        return {};
    }
    std::vector<GViewpoint> viewpoints = parseViewpoints(text, path, warnings);
    if (viewpoints.empty()) warnings << "Warning: " << path << " holds no viewpoint; there is no opening flight." << std::endl;
    return viewpoints;
}

std::string formatViewpointLine(const GVec4f& p, const GVec4f& r) {
    std::string line;
    for (float value : {p.x, p.y, p.z, r.x, r.y, r.z}) {
        appendFixed(line, value);
        line += ' ';
    }
    line += "1.000000\n";
    return line;
}

int appendViewpoint(const std::string& path, const GVec4f& position, const GVec4f& rotation, std::string& why,
                    const std::string& seed) {
    LockedFile file(path);
    if (!file.held()) {
        why = file.problem();
        return -1;
    }
    std::string content;
    if (!file.readAll(content, MAX_VIEWPOINT_FILE_BYTES, why)) return -1;
    // Made by this lock or by a demo that got no further: the copy starts as
    // the seed inside the same locked step, so a second demo's first save
    // never replaces a line the first one added.
    const bool seeded = content.empty() && !seed.empty();
    if (seeded && !readRegularFile(seed, MAX_VIEWPOINT_FILE_BYTES, content, why)) {
        why = "cannot read " + seed + ": " + why;
        // No empty copy is left behind to be taken for a flight at the next start.
        removeFile(path);
        return -1;
    }
    // Numbered as the flight will number it: damaged and skipped lines do not count.
    std::ostringstream ignored;
    const int number = static_cast<int>(parseViewpoints(content, path, ignored).size());
    const std::size_t oldSize = seeded ? 0 : content.size();
    // A file edited by hand may not end with a line break: the new pose
    // starts a line of its own instead of being glued onto the last one.
    std::string added = !content.empty() && content.back() != '\n' ? "\n" : "";
    added += formatViewpointLine(position, rotation);
    if (!folderTakesNewFiles(path)) {
        const std::string& written = seeded ? content + added : added;
        return file.appendInPlace(oldSize, written, why) ? number : -1;
    }
    content += added;
    // Still holding the lock: the demo that waits for it locks the new file.
    return writeWholeFile(path, content, why) ? number : -1;
}
