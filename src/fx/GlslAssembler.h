#pragma once

#include <GL/glew.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fx/EffectDescription.h"

namespace fx {

// Builds the GLSL source of one program stage: the #version line, one uniform
// declaration per effect parameter, the shared blocks and the program block,
// with #include lines expanded and #line directives so that compiler messages
// name the effect file (or the included file) and its line.
// New included files are appended to `files`. False, with a message in `log`,
// when an include cannot be read.
bool assembleStage(const EffectDescription& effect, const std::string& glslVersion, GLenum stage,
                   const CodeBlock& program, std::vector<std::string>& files, std::string& source,
                   std::string& log);

// The name in a line `#include "name"` (blanks around the mark and the name,
// none needed after the word, as the C preprocessor reads it), or nothing for
// any other line: another directive, no name, an open quote, words after it.
std::optional<std::string> includedFileName(std::string_view line);

// The version number of a "#version" text such as "330 compatibility".
int glslVersionNumber(const std::string& version);

}  // namespace fx
