#pragma once

#include <string>

// Small effect files shared by the shader tests. Line numbers matter: tests
// check that messages point at them.
namespace fixtures {

// A red quad through generic attribute 0.
inline const std::string solidColor =
    "vec4 Color : Color = {1.0, 0.0, 0.0, 1.0};\n"  // 1
    "program VS {\n"                                  // 2
    "    in vec4 aPosition;\n"                        // 3
    "    void main() { gl_Position = aPosition; }\n"  // 4
    "}\n"                                             // 5
    "program FS {\n"                                  // 6
    "    out vec4 fragColor;\n"                       // 7
    "    void main() { fragColor = Color; }\n"        // 8
    "}\n"                                             // 9
    "technique Solid {\n"                             // 10
    "    pass { VertexProgram = VS; FragmentProgram = FS; }\n"  // 11
    "}\n";

}  // namespace fixtures
