#include "CameraPath.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

const std::vector<Waypoint>& openingFlight() {
    // The block of characters stands near (-50, 195) at viewpoints 0 and 21,
    // near (-40, 85) at 2 and 15, and near (90, -155) at 6.
    static const std::vector<Waypoint> flight = {
        {0, 0, 400, 20, -110, 60, 0.30f},            // 0  facing the castle
        {-190, -40, 440, -90, -156, 300, 0.30f},     // 1  over the moat, its reflection
        {55, -112, 340, -40, -140, 85, 0.30f},       // 2  on the drawbridge, through the gate
        {10, -122, 200, -40, -138, 80, 0.30f},       // 3  through the gate, in the courtyard
        {70, -118, 170, 175, -146, 150, 0.30f},      // 4  the courtyard and the pool
        {120, -128, 95, 178, -146, 165, 0.30f},      // 5  low over the pool
        {140, -118, 20, 90, -146, -155, 0.30f},      // 6  the block by the north wall
        {25, -128, -138, 90, -140, -157, 0.30f},     // 7  close in front of the block: the dance
        {-20, -104, -30, -120, -50, -120, 0.30f},    // 8  the keep
        {-30, -60, 60, -120, 20, -120, 0.30f},       // 9  up its face
        {-200, 30, 110, -120, -40, -120, 0.30f},     // 10 over the west wall
        {-330, -96, 40, -320, -156, -220, 0.30f},    // 11 down to the moat
        {-335, -128, -290, 0, -150, -335, 0.30f},    // 12 along the moat
        {-100, -118, -350, 220, -150, -330, 0.30f},  // 13 the north moat
        {250, -60, -355, 245, -90, -205, 0.30f},     // 14 the north-east tower
        {310, -40, -40, -40, -146, 85, 0.30f},       // 15 over the east wall, the block
        {190, -108, 70, -40, -146, 90, 0.30f},       // 16
        {100, -126, 160, 175, -146, 150, 0.30f},     // 17 the pool again
        {170, 0, 340, 175, -146, 150, 0.30f},        // 18 outside, looking back in over the wall
        {420, 40, 320, 20, -120, 20, 0.30f},         // 19 wide
        {240, -20, 520, -50, -146, 200, 0.30f},      // 20
        {-50, 60, 262, -50, -146, 195, 0.30f},       // 21 over the south wall, the block below it
        {-260, 90, 470, 20, -110, 20, 0.30f},        // 22 rising
        {0, 420, 760, 20, -148, 20, 0.30f},          // 23 overview
    };
    return flight;
}

std::string cameraFileText() {
    std::string text;
    float previousYaw = 0.0f;
    bool first = true;
    for (const Waypoint& w : openingFlight()) {
        const float dx = w.tx - w.x, dy = w.ty - w.y, dz = w.tz - w.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The camera looks down -z turned by R_y(yaw) R_x(pitch).
        const float pitch = std::asin(dy / distance);
        float yaw = std::atan2(-dx, -dz);
        // Angles are blended as plain numbers: keep each yaw within half a turn of the last.
        if (!first) {
            while (yaw - previousYaw > 3.14159265f) yaw -= 6.2831853f;
            while (yaw - previousYaw < -3.14159265f) yaw += 6.2831853f;
        }
        first = false;
        previousYaw = yaw;
        char line[256];
        std::snprintf(line, sizeof line, "%f %f %f %f %f %f %f\n", static_cast<double>(w.x),
                      static_cast<double>(w.y), static_cast<double>(w.z), static_cast<double>(pitch),
                      static_cast<double>(yaw), 0.0, static_cast<double>(w.speed));
        text += line;
    }
    return text;
}

namespace {

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

CameraFileOutcome writeCameraFile(const std::string& path) {
    const std::string text = cameraFileText();
    const std::string recordPath = path + GENERATED_SUFFIX;
    const std::optional<std::string> current = readText(path);
    const std::optional<std::string> writtenLast = readText(recordPath);
    // The user's file is one that differs from what this generator wrote: Enter
    // appends viewpoints to it, and a build must not throw them away.
    const bool theUsers = current && *current != text && (!writtenLast || *current != *writtenLast);
    writeText(recordPath, text);
    if (theUsers) return CameraFileOutcome::KeptTheUsers;
    if (current && *current == text) return CameraFileOutcome::Unchanged;
    writeText(path, text);
    return CameraFileOutcome::Written;
}
