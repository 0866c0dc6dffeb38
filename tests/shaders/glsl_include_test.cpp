// Which lines of a program block are includes, and of what file: the line is
// read as the C preprocessor reads it, and any other line goes to the GLSL
// compiler untouched (which names it, with its file and line, if it is wrong).
#include <gtest/gtest.h>

#include "fx/GlslAssembler.h"

TEST(GlslInclude, OnlyAWholeIncludeLineNamesAFile) {
    struct Case {
        const char* line;
        const char* name;  // nullptr: not an include
    } cases[] = {
        {.line = "#include \"fog.glsl\"", .name = "fog.glsl"},
        {.line = "  #  include \t \"inc/fog.glsl\"  \r", .name = "inc/fog.glsl"},
        {.line = "#include\"fog.glsl\"", .name = "fog.glsl"},
        {.line = "#include \"fog.glsl\" // the fog", .name = nullptr},
        {.line = "#include \"fog.glsl\" x", .name = nullptr},
        {.line = "#include \"\"", .name = nullptr},
        {.line = "#include \"fog.glsl", .name = nullptr},
        {.line = "#include <fog.glsl>", .name = nullptr},
        {.line = "#includes \"fog.glsl\"", .name = nullptr},
        {.line = "#version 330", .name = nullptr},
        {.line = "// #include \"fog.glsl\"", .name = nullptr},
        {.line = "", .name = nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> name = fx::includedFileName(c.line);
        if (c.name == nullptr) {
            EXPECT_FALSE(name.has_value()) << "'" << c.line << "' gave " << name.value_or("");
        } else {
            EXPECT_EQ(name.value_or("(none)"), c.name) << "'" << c.line << "'";
        }
    }
}
