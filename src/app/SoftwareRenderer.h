#pragma once

#include <string>

// True for the GL_RENDERER strings of renderers that run on the CPU (Mesa's
// llvmpipe, softpipe and swrast, and the like), where the demo's full quality
// draws about one frame a second or less.
bool isSoftwareRenderer(const std::string& renderer);
