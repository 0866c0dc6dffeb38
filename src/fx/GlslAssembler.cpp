/*
 * Builds the GLSL text of one stage: version line, stage macro, uniform declarations, then the
 * shared blocks and the program block. StageWriter copies blocks line by line, and its appendBlock
 * and appendInclude call each other to expand nested includes. The list of files is shared by them
 * all and only grows: a file's index in it is the source number in the #line directives, so
 * entries must keep their places for messages to be traced back to names.
 */
#include "fx/GlslAssembler.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "fx/SourceFiles.h"
#include "fx/UniformBuffers.h"
#include "platform/PathUtil.h"

namespace fx {

int glslVersionNumber(const std::string& version) {
    // stoi reads the leading digits, so "330 compatibility" gives 330. Text without a number, or
    // with one too large, throws and becomes 0, which counts as older than any version.
    try {
        return std::stoi(version);
    } catch (...) {
        return 0;
    }
}

// Read by hand: a regular expression recursed once per character of the name
// and a long one overflowed the stack of a thread.
std::optional<std::string> includedFileName(std::string_view line) {
    // Returns line.size() when only blanks are left, so callers test for that before reading a
    // character. The cast is needed because isspace is undefined for negative values.
    const auto skipBlanks = [line](size_t at) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        return at;
    };
    constexpr std::string_view keyword = "include";
    size_t at = skipBlanks(0);
    if (at == line.size() || line[at] != '#') return std::nullopt;
    at = skipBlanks(at + 1);
    if (line.substr(at, keyword.size()) != keyword) return std::nullopt;
    at += keyword.size();
    const size_t open = skipBlanks(at);
    if (open == line.size() || line[open] != '"') return std::nullopt;
    const size_t close = line.find('"', open + 1);
    // Only blanks may follow the closing quote, which covers the carriage return that getline
    // leaves on Windows line ends. A comment there makes it an ordinary line, which appendBlock
    // copies unchanged.
    if (close == std::string_view::npos || close == open + 1 || skipBlanks(close + 1) != line.size()) {
        return std::nullopt;
    }
    return std::string(line.substr(open + 1, close - open - 1));
}

namespace {

// Blocks of the effect file are depth 0, so includes may nest 16 deep. This also ends a file that
// includes itself.
constexpr int MAX_INCLUDE_DEPTH = 16;

// Holds references to the caller's file list and log, so both must outlive it.
class StageWriter {
public:
    StageWriter(int glslVersion, std::vector<std::string>& fileNames, std::string& messages)
        : version(glslVersion), files(fileNames), log(messages) {}

    // Before GLSL 3.30, "#line n" numbers the line after it n + 1.
    std::string lineDirective(int line, int fileIndex) const {
        const int number = version >= 330 ? line : line - 1;
        return "#line " + std::to_string(number) + " " + std::to_string(fileIndex) + "\n";
    }

    // On failure the output keeps what was written so far, so it is of use only when this returns
    // true.
    bool appendBlock(const std::string& text, int fileIndex, int firstLine, int depth,
                     std::string& out) {
        out += lineDirective(firstLine, fileIndex);
        std::istringstream in(text);
        std::string line;
        int lineNumber = firstLine;
        while (std::getline(in, line)) {
            if (const std::optional<std::string> name = includedFileName(line)) {
                if (!appendInclude(*name, fileIndex, lineNumber, depth, out)) return false;
                // The depth limit alone does not bound the size: files that each include the next
                // one twice double the text per level, 65536 copies after 16 levels.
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
        if (depth >= MAX_INCLUDE_DEPTH) {
            log += where + ": error: includes nest too deeply\n";
            return false;
        }
        // Names are relative to the folder of the including file, not to that of the effect file.
        const std::filesystem::path base =
            std::filesystem::path(files[static_cast<size_t>(fromFile)]).parent_path();
        const std::string path = (base / toNativePath(name)).string();
        std::string source, why;
        if (!readSourceFile(path, source, why)) {
            log += where + ": error: cannot open included file '" + name.substr(0, 200) + "' (" + why + ")\n";
            return false;
        }
        // A file included again keeps its first number. Paths are compared as text, so another
        // spelling of the same file gets an entry of its own.
        int index = -1;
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
    // GLSL allows only blanks and comments before #version, so it starts the text.
    source = "#version " + glslVersion + "\n";
    source += stage == GL_VERTEX_SHADER ? "#define FX_VERTEX 1\n" : "#define FX_FRAGMENT 1\n";
    // Every parameter is declared in both stages, whether or not the code uses it.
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
    // Shared blocks come before the program because GLSL needs a function or type declared before
    // its use.
    for (const CodeBlock& block : effect.sharedBlocks) {
        if (!writer.appendBlock(block.text, block.fileIndex, block.firstLine, 0, source)) return false;
    }
    return writer.appendBlock(program.text, program.fileIndex, program.firstLine, 0, source);
}

}  // namespace fx
