/*
 * Searches a lower-cased copy of the renderer string for known names, so a match may stand
 * anywhere in it and in any case.
 */
#include "app/SoftwareRenderer.h"

#include <algorithm>
#include <cctype>

bool isSoftwareRenderer(const std::string& renderer) {
    std::string lower(renderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "lavapipe"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}
