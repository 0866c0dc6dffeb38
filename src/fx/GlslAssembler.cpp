/*
 * Builds the GLSL text of one shader stage: version line, stage define, uniform declarations, then
 * the effect's shared blocks and the stage's own block. Blocks are copied line by line, and
 * appendBlock and appendInclude call each other to replace #include lines with file contents.
 * Positions in the shared list of file names serve as the source numbers in #line directives, so
 * new names go at the end and existing ones must not move. An error is appended to the log and
 * ends the assembly, leaving partial text in the output.
 */
#include "fx/GlslAssembler.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "fx/SourceFiles.h"
#include "fx/UniformBuffers.h"
#include "platform/PathUtil.h"

namespace fx {

// stoi stops at the first character after the digits, so "330 compatibility" gives 330. Text that
// does not start with a number throws and becomes 0, which lineDirective treats as older than 330.
int glslVersionNumber(const std::string& version) {
    try {
        return std::stoi(version);
    } catch (...) {
        return 0;
    }
}

namespace {

constexpr int MAX_INCLUDE_DEPTH = 16;

class StageWriter {
public:
    StageWriter(int glslVersion, std::vector<std::string>& fileNames, std::string& messages)
        : version(glslVersion), files(fileNames), log(messages) {}

    // Before GLSL 3.30, "#line n" numbers the line after it n + 1.
    std::string lineDirective(int line, int fileIndex) const {
        const int number = version >= 330 ? line : line - 1;
        return "#line " + std::to_string(number) + " " + std::to_string(fileIndex) + "\n";
    }

    bool appendBlock(const std::string& text, int fileIndex, int firstLine, int depth,
                     std::string& out) {
        // Matching goes line by line and ignores #if, so an include in a disabled branch is
        // expanded too. The trailing \s* also accepts the carriage return of a CRLF file.
        static const std::regex include(R"(^\s*#\s*include\s+\"([^\"]+)\"\s*$)");
        out += lineDirective(firstLine, fileIndex);
        std::istringstream in(text);
        std::string line;
        int lineNumber = firstLine;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_match(line, m, include)) {
                if (!appendInclude(m[1].str(), fileIndex, lineNumber, depth, out)) return false;
                if (out.size() > MAX_EXPANDED_SOURCE_BYTES) {
                    log += files[static_cast<size_t>(fileIndex)] + ":" + std::to_string(lineNumber) +
                           ": error: the included files expand to more than " +
                           std::to_string(MAX_EXPANDED_SOURCE_BYTES / (1024 * 1024)) + " MB\n";
                    return false;
                }
                out += lineDirective(lineNumber + 1, fileIndex);
            } else {
                out += line + "\n";
            }
            ++lineNumber;
        }
        return true;
    }

private:
    bool appendInclude(const std::string& name, int fromFile, int fromLine, int depth,
                       std::string& out) {
        const std::string where = files[static_cast<size_t>(fromFile)] + ":" + std::to_string(fromLine);
        // This also ends a cycle of files that include each other. Effect blocks start at depth 0,
        // so 16 levels of included files are allowed.
        if (depth >= MAX_INCLUDE_DEPTH) {
            log += where + ": error: includes nest too deeply\n";
            return false;
        }
        const std::filesystem::path base =
            std::filesystem::path(files[static_cast<size_t>(fromFile)]).parent_path();
        const std::string path = (base / toNativePath(name)).string();
        std::string source, why;
        if (!readSourceFile(path, source, why)) {
            log += where + ": error: cannot open included file '" + name.substr(0, 200) + "' (" + why + ")\n";
            return false;
        }
        int index = -1;
        // A file met before keeps its number, though its text is inserted again. Paths are
        // compared as strings.
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i] == path) index = static_cast<int>(i);
        }
        if (index < 0) {
            index = static_cast<int>(files.size());
            files.push_back(path);
        }
        return appendBlock(source, index, 1, depth + 1, out);
    }

    int version;
    std::vector<std::string>& files;
    std::string& log;
};

}  // namespace

bool assembleStage(const EffectDescription& effect, const std::string& glslVersion, GLenum stage,
                   const CodeBlock& program, std::vector<std::string>& files, std::string& source,
                   std::string& log) {
    const int version = glslVersionNumber(glslVersion);
    StageWriter writer(version, files, log);
    source = "#version " + glslVersion + "\n";
    source += stage == GL_VERTEX_SHADER ? "#define FX_VERTEX 1\n" : "#define FX_FRAGMENT 1\n";
    for (const ParameterDescription& p : effect.parameters) {
        if (keptInUniformBuffer(p, version)) {
            // Row-major, as the runtime keeps matrices: its values are copied as they are.
            source += "layout(std140, row_major) uniform " + uniformBlockName(p.name) + " { " + glslTypeName(p.type) +
                      " " + p.name + "[" + std::to_string(p.arraySize) + "]; };\n";
            continue;
        }
        source += std::string("uniform ") + glslTypeName(p.type) + " " + p.name;
        if (p.arraySize > 0) source += "[" + std::to_string(p.arraySize) + "]";
        source += ";\n";
    }
    for (const CodeBlock& block : effect.sharedBlocks) {
        if (!writer.appendBlock(block.text, block.fileIndex, block.firstLine, 0, source)) return false;
    }
    return writer.appendBlock(program.text, program.fileIndex, program.firstLine, 0, source);
}

}  // namespace fx
