#include "render/GViewpoint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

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

std::vector<GViewpoint> loadViewpoints(const std::string& path) {
    std::vector<GViewpoint> viewpoints;
    std::ifstream in(path);
    if (!in) {
        std::cerr << "Warning: cannot read " << path << "; there is no opening flight." << std::endl;
        return viewpoints;
    }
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
            std::cerr << "Warning: " << path << " line " << lineNumber
                      << ": a number is not finite or the speed is negative; the viewpoint is skipped" << std::endl;
            continue;
        }
        viewpoints.push_back({GVec4f(v[0], v[1], v[2], 0), GVec4f(v[3], v[4], v[5], 0), v[6]});
    }
    if (damaged > 0)
        std::cerr << "Warning: " << path << ": " << damaged << (damaged == 1 ? " line is" : " lines are")
                  << " not seven numbers; skipped" << std::endl;
    if (viewpoints.empty()) std::cerr << "Warning: " << path << " holds no viewpoint; there is no opening flight." << std::endl;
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

int appendViewpoint(const std::string& path, const GVec4f& position, const GVec4f& rotation, std::string& why) {
    if (!canWriteFile(path, why)) return -1;
    std::string content;
    if (std::filesystem::exists(path)) {
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            why = "it could not be read";
            return -1;
        }
    }
    // A file edited by hand may not end with a line break: the new pose
    // starts a line of its own instead of being glued onto the last one.
    if (!content.empty() && content.back() != '\n') content += '\n';
    int number = 0;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) ++number;
    }
    content += formatViewpointLine(position, rotation);
    return writeWholeFile(path, content, why) ? number : -1;
}
