/*
 * Reads an effect file and its includes into an EffectDescription by recursive descent.
 * parseEffectFile runs parseFile, which hands each top-level token to parseItem, and then finish,
 * which makes the checks that need the whole effect and gives out texture units. Each file has its
 * own lexer and Context, while the description, the listing and the set of files seen are shared.
 * A parse method that meets an error writes a message and returns false, and its callers pass that
 * on, so reading stops there; only finish goes on past an error to look for more.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fx/EffectDescription.h"
#include "fx/EffectLexer.h"
#include "fx/SourceFiles.h"
#include "platform/PathUtil.h"

namespace fx {

namespace {

// The effect file is at depth 0, and a file at depth 16 may not include another, so a chain holds
// at most 17 files.
constexpr int MAX_INCLUDE_DEPTH = 16;
// An explicit Unit runs from 0 to 15. The message in parseSamplerState spells that range out and
// must change along with this.
constexpr int MAX_TEXTURE_UNITS = 16;

const std::map<std::string, ValueType>& typeNames() {
    static const std::map<std::string, ValueType> names = {
        {"float", ValueType::Float},         {"vec2", ValueType::Vec2},
        {"vec3", ValueType::Vec3},           {"vec4", ValueType::Vec4},
        {"mat4", ValueType::Mat4},           {"sampler2D", ValueType::Sampler2D},
        {"sampler2DShadow", ValueType::Sampler2DShadow}, {"samplerCube", ValueType::SamplerCube},
    };
    return names;
}

// Names map to plain GL numbers, and some share one: true and One are both 1, while false, Zero
// and None are 0. A check on what kind of name was written therefore has to look at the text, as
// parseRenderState does for booleans.
const std::map<std::string, GLint>& enumNames() {
    static const std::map<std::string, GLint> names = {
        // comparison functions
        {"Never", GL_NEVER}, {"Less", GL_LESS}, {"Equal", GL_EQUAL}, {"LEqual", GL_LEQUAL},
        {"Greater", GL_GREATER}, {"NotEqual", GL_NOTEQUAL}, {"GEqual", GL_GEQUAL},
        {"Always", GL_ALWAYS},
        // blend factors
        {"Zero", GL_ZERO}, {"One", GL_ONE}, {"SrcColor", GL_SRC_COLOR},
        {"OneMinusSrcColor", GL_ONE_MINUS_SRC_COLOR}, {"SrcAlpha", GL_SRC_ALPHA},
        {"OneMinusSrcAlpha", GL_ONE_MINUS_SRC_ALPHA}, {"DstAlpha", GL_DST_ALPHA},
        {"OneMinusDstAlpha", GL_ONE_MINUS_DST_ALPHA}, {"DstColor", GL_DST_COLOR},
        {"OneMinusDstColor", GL_ONE_MINUS_DST_COLOR},
        // blend equations
        {"Add", GL_FUNC_ADD}, {"Subtract", GL_FUNC_SUBTRACT},
        {"ReverseSubtract", GL_FUNC_REVERSE_SUBTRACT}, {"Min", GL_MIN}, {"Max", GL_MAX},
        // faces and windings
        {"Front", GL_FRONT}, {"Back", GL_BACK}, {"FrontAndBack", GL_FRONT_AND_BACK},
        {"CW", GL_CW}, {"CCW", GL_CCW},
        // polygon modes
        {"Fill", GL_FILL}, {"Line", GL_LINE}, {"Point", GL_POINT},
        // sampler states
        {"Nearest", GL_NEAREST}, {"Linear", GL_LINEAR},
        {"NearestMipMapNearest", GL_NEAREST_MIPMAP_NEAREST},
        {"LinearMipMapNearest", GL_LINEAR_MIPMAP_NEAREST},
        {"NearestMipMapLinear", GL_NEAREST_MIPMAP_LINEAR},
        {"LinearMipMapLinear", GL_LINEAR_MIPMAP_LINEAR}, {"Repeat", GL_REPEAT},
        {"ClampToEdge", GL_CLAMP_TO_EDGE}, {"ClampToBorder", GL_CLAMP_TO_BORDER},
        {"MirroredRepeat", GL_MIRRORED_REPEAT}, {"None", GL_NONE},
        {"CompareRefToTexture", GL_COMPARE_REF_TO_TEXTURE},
        // booleans
        {"true", GL_TRUE}, {"false", GL_FALSE},
    };
    return names;
}

struct StateShape {
    RenderStateKind kind;
    int count;       // how many values the state takes
    bool isFloat;    // numbers rather than names
    bool isBoolean;  // true/false
};

// The count here bounds the writes in parseRenderState: RenderStateAssignment has room for four
// integers and two floats, so a state with more values needs larger arrays first. States marked
// isFloat fill floats, the rest fill values.
const std::map<std::string, StateShape>& stateShapes() {
    static const std::map<std::string, StateShape> shapes = {
        {"DepthTestEnable", {RenderStateKind::DepthTestEnable, 1, false, true}},
        {"DepthFunc", {RenderStateKind::DepthFunc, 1, false, false}},
        {"DepthMask", {RenderStateKind::DepthMask, 1, false, true}},
        {"BlendEnable", {RenderStateKind::BlendEnable, 1, false, true}},
        {"BlendFunc", {RenderStateKind::BlendFunc, 2, false, false}},
        {"BlendEquation", {RenderStateKind::BlendEquation, 1, false, false}},
        {"CullFaceEnable", {RenderStateKind::CullFaceEnable, 1, false, true}},
        {"CullFace", {RenderStateKind::CullFace, 1, false, false}},
        {"FrontFace", {RenderStateKind::FrontFace, 1, false, false}},
        {"ColorMask", {RenderStateKind::ColorMask, 4, false, true}},
        {"PolygonOffsetFillEnable", {RenderStateKind::PolygonOffsetFillEnable, 1, false, true}},
        {"PolygonOffset", {RenderStateKind::PolygonOffset, 2, true, false}},
        {"PolygonMode", {RenderStateKind::PolygonMode, 1, false, false}},
        {"ClipPlane0Enable", {RenderStateKind::ClipPlane0Enable, 1, false, true}},
    };
    return shapes;
}

const std::map<std::string, GLenum>& samplerStateNames() {
    static const std::map<std::string, GLenum> names = {
        {"MinFilter", GL_TEXTURE_MIN_FILTER}, {"MagFilter", GL_TEXTURE_MAG_FILTER},
        {"WrapS", GL_TEXTURE_WRAP_S},         {"WrapT", GL_TEXTURE_WRAP_T},
        {"WrapR", GL_TEXTURE_WRAP_R},         {"CompareMode", GL_TEXTURE_COMPARE_MODE},
        {"CompareFunc", GL_TEXTURE_COMPARE_FUNC},
    };
    return names;
}

// Takes the whole text or fails. One trailing f is allowed, so "0.5f" stops at 'f', steps over it
// and gives 0.5, while "0.5x" stops at 'x' and is refused.
bool parseFloat(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    if (*end == 'f' || *end == 'F') ++end;
    return *end == '\0';
}

// The limit of 100000 also catches the clamped result strtol gives on overflow, and it keeps later
// products in range: 16 floats times 100000 elements is 1,600,000, well inside an int. On failure
// value is left as it was.
bool parseInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < -100000 || v > 100000) return false;
    value = static_cast<int>(v);
    return true;
}

class Parser {
public:
    Parser(EffectDescription& target, std::string& messages) : effect(target), listing(messages) {}

    bool parseFile(const std::string& path, int depth) {
        const std::string nativePath = toNativePath(path);
        std::error_code ec;
        const std::string canonical = std::filesystem::weakly_canonical(nativePath, ec).string();
        // insert reports false for a path already there. The path goes in before the file is
        // parsed, so two files that include each other end here instead of recursing. If no
        // canonical path can be made the string is empty and this test is skipped, which leaves
        // the depth limit to stop a cycle.
        if (!canonical.empty() && !seen.insert(canonical).second) {
            return true;  // each file is read once, like a header with an include guard
        }
        std::string source, why;
        if (!readSourceFile(nativePath, source, why)) {
            listing += path + ": cannot open the file (" + why + ")\n";
            return false;
        }
        // Taken before the push, so it is the position this file is about to get; code blocks
        // carry it to say which file their lines belong to. The effect file gets 0, its first
        // include 1.
        const int fileIndex = static_cast<int>(effect.files.size());
        effect.files.push_back(nativePath);

        EffectLexer lexer(source);
        Context ctx{lexer, fileIndex, nativePath, depth};
        while (true) {
            const Token token = lexer.next();
            if (token.kind == Token::Kind::End) return true;
            if (!parseItem(ctx, token)) return false;
        }
    }

    // Makes the checks that need every file to have been read. A failed parse does not get here,
    // so errors starts at 0 and counts just the unknown programs found below; the loop goes on
    // after one so that each bad use is listed with its own place.
    bool finish() {
        if (effect.techniques.empty()) {
            listing += (effect.files.empty() ? std::string("effect") : effect.files[0]) +
                       ": the effect has no technique\n";
            return false;
        }
        // Programs may be defined after the techniques that use them.
        for (const auto& [program, where] : programUses) {
            if (effect.programs.count(program) == 0) {
                listing += where.file + ":" + std::to_string(where.line) +
                           ": error: unknown program '" + program + "'\n";
                ++errors;
            }
        }
        assignTextureUnits();
        return errors == 0;
    }

private:
    // What the parse methods need to know about the file being read: its path for messages and
    // relative includes, its index for code blocks, its depth for the include limit.
    struct Context {
        EffectLexer& lexer;
        int fileIndex;
        std::string path;
        int depth;
    };

    bool fail(const Context& ctx, int line, const std::string& message) {
        listing += ctx.path + ":" + std::to_string(line) + ": error: " + message + "\n";
        ++errors;
        return false;
    }

    bool expect(Context& ctx, const char* punct) {
        const Token t = ctx.lexer.next();
        if (t.kind != Token::Kind::Punct || t.text != punct) {
            return fail(ctx, t.line, std::string("expected '") + punct + "' but found '" +
                                         describe(t) + "'");
        }
        return true;
    }

    static std::string describe(const Token& t) {
        return t.kind == Token::Kind::End ? std::string("end of file") : t.text;
    }

    bool expectIdentifier(Context& ctx, std::string& out, const char* what) {
        const Token t = ctx.lexer.next();
        if (t.kind != Token::Kind::Identifier) {
            return fail(ctx, t.line, std::string("expected ") + what + " but found '" +
                                         describe(t) + "'");
        }
        out = t.text;
        return true;
    }

    // Lets a closing brace be followed by ';' or not. It peeks first, because a token that is not
    // a semicolon belongs to the next declaration or entry. The constant true lets callers end
    // with this call.
    bool skipOptionalSemicolon(Context& ctx) {
        const Token t = ctx.lexer.peek();
        if (t.kind == Token::Kind::Punct && t.text == ";") ctx.lexer.next();
        return true;
    }

    bool parseItem(Context& ctx, const Token& token) {
        if (token.kind == Token::Kind::Punct && token.text == "#") {
            return parseInclude(ctx, token);
        }
        if (token.kind != Token::Kind::Identifier) {
            return fail(ctx, token.line, "unexpected '" + describe(token) + "'");
        }
        if (token.text == "version") {
            const Token v = ctx.lexer.next();
            if (v.kind != Token::Kind::String) {
                return fail(ctx, v.line, "version takes a string, such as \"330 compatibility\"");
            }
            // The last version statement read wins, and included files write to the same field. A
            // technique with its own GLSLVersion is not affected.
            effect.glslVersion = v.text;
            return expect(ctx, ";");
        }
        if (token.text == "shared") {
            CodeBlock block;
            if (!readBlock(ctx, block)) return false;
            block.name = "shared";
            effect.sharedBlocks.push_back(std::move(block));
            return true;
        }
        if (token.text == "program") {
            CodeBlock block;
            if (!expectIdentifier(ctx, block.name, "a program name")) return false;
            // Program names are shared by the effect file and its includes, so a repeat is refused
            // rather than replacing the earlier block.
            if (effect.programs.count(block.name) != 0) {
                return fail(ctx, token.line, "program '" + block.name + "' is defined twice");
            }
            if (!readBlock(ctx, block)) return false;
            effect.programs[block.name] = std::move(block);
            return true;
        }
        if (token.text == "technique") {
            return parseTechnique(ctx, token);
        }
        if (typeNames().count(token.text) != 0) {
            return parseParameter(ctx, token);
        }
        return fail(ctx, token.line, "unknown declaration '" + token.text + "'");
    }

    bool parseInclude(Context& ctx, const Token& hash) {
        const Token word = ctx.lexer.next();
        const Token file = ctx.lexer.next();
        if (word.text != "include" || file.kind != Token::Kind::String) {
            return fail(ctx, hash.line, "expected #include \"file\"");
        }
        if (ctx.depth >= MAX_INCLUDE_DEPTH) {
            return fail(ctx, hash.line, "includes nest too deeply");
        }
        // The name is taken relative to the folder of the including file, not of the first one: in
        // fx/a.fx an include of "lib/b.fx" leads to fx/lib/b.fx, and an include of "c.fx" in there
        // leads to fx/lib/c.fx.
        const std::filesystem::path base = std::filesystem::path(ctx.path).parent_path();
        const std::string included = (base / toNativePath(file.text)).string();
        std::string source, why;
        // parseFile opens the file as well, but its message names no line. Reading it here first
        // puts a failure on the line of the #include.
        if (!readSourceFile(included, source, why)) {
            return fail(ctx, hash.line, "cannot open included file '" + file.text.substr(0, 200) + "' (" + why + ")");
        }
        return parseFile(included, ctx.depth + 1);
    }

    // expect leaves the lexer right behind the '{', where readRawBlock has to start, so no token
    // may be consumed in between. startLine is kept because after an unclosed block the lexer
    // stands at the end of the file, while the message should name the line of the opening brace.
    bool readBlock(Context& ctx, CodeBlock& block) {
        if (!expect(ctx, "{")) return false;
        block.fileIndex = ctx.fileIndex;
        const int startLine = ctx.lexer.currentLine();
        if (!ctx.lexer.readRawBlock(block.text, block.firstLine)) {
            return fail(ctx, startLine, "GLSL block is not closed with '}'");
        }
        return true;
    }

    // Accepts one bare number or a braced list with commas. The list needs at least one number and
    // takes no trailing comma: "{1, 2}" gives two values, while "{}" and "{1,}" fail on the '}'
    // where a number is due.
    bool parseValueList(Context& ctx, std::vector<float>& values) {
        const Token t = ctx.lexer.next();
        if (t.kind == Token::Kind::Number) {
            float v = 0.0f;
            if (!parseFloat(t.text, v)) return fail(ctx, t.line, "bad number '" + t.text + "'");
            values.push_back(v);
            return true;
        }
        if (t.kind != Token::Kind::Punct || t.text != "{") {
            return fail(ctx, t.line, "expected a number or '{' but found '" + describe(t) + "'");
        }
        while (true) {
            const Token n = ctx.lexer.next();
            float v = 0.0f;
            if (n.kind != Token::Kind::Number || !parseFloat(n.text, v)) {
                return fail(ctx, n.line, "expected a number but found '" + describe(n) + "'");
            }
            values.push_back(v);
            const Token sep = ctx.lexer.next();
            if (sep.kind == Token::Kind::Punct && sep.text == "}") return true;
            if (sep.kind != Token::Kind::Punct || sep.text != ",") {
                return fail(ctx, sep.line, "expected ',' or '}' but found '" + describe(sep) + "'");
            }
        }
    }

    // After the name come an optional [size], ': semantic' and '= default', in this order, then
    // ';'. t holds the first token not yet used, so each optional part that matches must read one
    // more token when it is done, or the next test looks at a stale one.
    bool parseParameter(Context& ctx, const Token& typeToken) {
        ParameterDescription p;
        p.type = typeNames().at(typeToken.text);
        p.where = {ctx.path, typeToken.line};
        if (!expectIdentifier(ctx, p.name, "a parameter name")) return false;
        for (const auto& existing : effect.parameters) {
            if (existing.name == p.name) {
                return fail(ctx, typeToken.line, "parameter '" + p.name + "' is declared twice");
            }
        }
        Token t = ctx.lexer.next();
        if (t.kind == Token::Kind::Punct && t.text == "[") {
            const Token n = ctx.lexer.next();
            if (!parseInt(n.text, p.arraySize) || p.arraySize < 1) {
                return fail(ctx, n.line, "array size must be a whole number above 0");
            }
            if (isSampler(p.type)) return fail(ctx, n.line, "sampler arrays are not supported");
            if (!expect(ctx, "]")) return false;
            t = ctx.lexer.next();
        }
        p.semantic = p.name;
        if (t.kind == Token::Kind::Punct && t.text == ":") {
            if (!expectIdentifier(ctx, p.semantic, "a semantic")) return false;
            t = ctx.lexer.next();
        }
        if (t.kind == Token::Kind::Punct && t.text == "=") {
            if (isSampler(p.type)) {
                if (!parseSamplerState(ctx, p)) return false;
            } else {
                if (!parseValueList(ctx, p.defaults)) return false;
                // A plain parameter has arraySize 0, which max turns into 1. A vec3 with size 4
                // has room for 3 * 4 = 12 floats. Fewer defaults than that are accepted; an excess
                // is an error.
                const size_t capacity =
                    static_cast<size_t>(floatCount(p.type) * std::max(1, p.arraySize));
                if (p.defaults.size() > capacity) {
                    return fail(ctx, t.line, "too many default values for '" + p.name + "'");
                }
            }
            t = ctx.lexer.next();
        }
        if (t.kind != Token::Kind::Punct || t.text != ";") {
            return fail(ctx, t.line, "expected ';' after parameter '" + p.name + "'");
        }
        effect.parameters.push_back(std::move(p));
        return true;
    }

    // Reads entries up to the '}', so an empty block is accepted. Unit goes to p.unit, where a
    // later entry replaces an earlier one; the others are appended to samplerStates in the order
    // written, repeats included.
    bool parseSamplerState(Context& ctx, ParameterDescription& p) {
        std::string word;
        if (!expectIdentifier(ctx, word, "sampler_state") || word != "sampler_state") {
            return fail(ctx, ctx.lexer.currentLine(), "a sampler takes '= sampler_state { ... }'");
        }
        if (!expect(ctx, "{")) return false;
        while (true) {
            const Token key = ctx.lexer.next();
            if (key.kind == Token::Kind::Punct && key.text == "}") return true;
            if (key.kind != Token::Kind::Identifier) {
                return fail(ctx, key.line, "expected a sampler state but found '" + describe(key) + "'");
            }
            if (!expect(ctx, "=")) return false;
            const Token value = ctx.lexer.next();
            if (key.text == "Unit") {
                if (!parseInt(value.text, p.unit) || p.unit < 0 || p.unit >= MAX_TEXTURE_UNITS) {
                    return fail(ctx, value.line, "Unit must be a texture unit from 0 to 15");
                }
            } else if (key.text == "MaxAnisotropy") {
                // Where a map needs no anisotropic filtering (a fine grain),
                // the effect keeps its texture from paying for it.
                int taps = 0;
                if (!parseInt(value.text, taps) || taps < 1 || taps > 16) {
                    return fail(ctx, value.line, "MaxAnisotropy must be a whole number from 1 to 16");
                }
                p.samplerStates.push_back({GL_TEXTURE_MAX_ANISOTROPY_EXT, taps});
            } else if (samplerStateNames().count(key.text) != 0) {
                const auto e = enumNames().find(value.text);
                if (e == enumNames().end()) {
                    return fail(ctx, value.line, "unknown value '" + value.text + "' for " + key.text);
                }
                p.samplerStates.push_back({samplerStateNames().at(key.text), e->second});
            } else {
                return fail(ctx, key.line, "unknown sampler state '" + key.text + "'");
            }
            if (!expect(ctx, ";")) return false;
        }
    }

    // Passes, GLSLVersion and Require may come in any order. A second GLSLVersion replaces the
    // first, while each Require adds one more extension to the list.
    bool parseTechnique(Context& ctx, const Token& keyword) {
        TechniqueDescription technique;
        technique.where = {ctx.path, keyword.line};
        if (!expectIdentifier(ctx, technique.name, "a technique name")) return false;
        if (!expect(ctx, "{")) return false;
        while (true) {
            const Token t = ctx.lexer.next();
            if (t.kind == Token::Kind::Punct && t.text == "}") break;
            if (t.kind != Token::Kind::Identifier) {
                return fail(ctx, t.line, "expected 'pass' but found '" + describe(t) + "'");
            }
            if (t.text == "pass") {
                if (!parsePass(ctx, technique, t)) return false;
            } else if (t.text == "GLSLVersion" || t.text == "Require") {
                if (!expect(ctx, "=")) return false;
                const Token value = ctx.lexer.next();
                if (value.kind != Token::Kind::String) {
                    return fail(ctx, value.line, t.text + " takes a string");
                }
                if (t.text == "GLSLVersion") {
                    technique.glslVersion = value.text;
                } else {
                    technique.requiredExtensions.push_back(value.text);
                }
                if (!expect(ctx, ";")) return false;
            } else {
                return fail(ctx, t.line, "unknown technique entry '" + t.text + "'");
            }
        }
        if (technique.passes.empty()) {
            return fail(ctx, keyword.line, "technique '" + technique.name + "' has no pass");
        }
        effect.techniques.push_back(std::move(technique));
        return skipOptionalSemicolon(ctx);
    }

    bool parsePass(Context& ctx, TechniqueDescription& technique, const Token& keyword) {
        PassDescription pass;
        pass.where = {ctx.path, keyword.line};
        // Only a peek, because without a name the next token is the '{' that expect has to find.
        const Token name = ctx.lexer.peek();
        if (name.kind == Token::Kind::Identifier) {
            pass.name = ctx.lexer.next().text;
        } else {
            // Counts the passes already stored, named or not: an unnamed third pass becomes "p2".
            pass.name = "p" + std::to_string(technique.passes.size());
        }
        if (!expect(ctx, "{")) return false;
        while (true) {
            const Token key = ctx.lexer.next();
            if (key.kind == Token::Kind::Punct && key.text == "}") break;
            if (key.kind != Token::Kind::Identifier) {
                return fail(ctx, key.line, "expected a state name but found '" + describe(key) + "'");
            }
            if (!expect(ctx, "=")) return false;
            if (key.text == "VertexProgram" || key.text == "FragmentProgram") {
                std::string program;
                if (!expectIdentifier(ctx, program, "a program name")) return false;
                // The use is recorded even if a later entry in the same pass replaces it, so that
                // program must exist too.
                programUses.push_back({program, {ctx.path, key.line}});
                (key.text == "VertexProgram" ? pass.vertexProgram : pass.fragmentProgram) = program;
            } else if (!parseRenderState(ctx, key, pass)) {
                return false;
            }
            if (!expect(ctx, ";")) return false;
        }
        if (pass.vertexProgram.empty() || pass.fragmentProgram.empty()) {
            return fail(ctx, keyword.line,
                        "pass '" + pass.name + "' needs a VertexProgram and a FragmentProgram");
        }
        technique.passes.push_back(std::move(pass));
        return skipOptionalSemicolon(ctx);
    }

    // parsePass has read the name and the '=' and reads the ';' afterwards. The value is gathered
    // as raw tokens first, bare or in braces, and then checked against the shape: BlendFunc = {
    // SrcAlpha, One } gives two tokens, matches count 2 and fills values[0] and values[1].
    bool parseRenderState(Context& ctx, const Token& key, PassDescription& pass) {
        const auto shape = stateShapes().find(key.text);
        if (shape == stateShapes().end()) {
            return fail(ctx, key.line, "unknown render state '" + key.text + "'");
        }
        RenderStateAssignment assignment;
        assignment.kind = shape->second.kind;
        std::vector<Token> values;
        const Token first = ctx.lexer.next();
        if (first.kind == Token::Kind::Punct && first.text == "{") {
            while (true) {
                // Taken without a check: a '}' or the end of the file landing here makes the
                // separator test or one of the tests below fail.
                values.push_back(ctx.lexer.next());
                const Token sep = ctx.lexer.next();
                if (sep.kind == Token::Kind::Punct && sep.text == "}") break;
                if (sep.kind != Token::Kind::Punct || sep.text != ",") {
                    return fail(ctx, sep.line, "expected ',' or '}' in the value of " + key.text);
                }
            }
        } else {
            values.push_back(first);
        }
        // Must come before the loop below, which uses the position as an index into the fixed
        // arrays of the assignment.
        if (static_cast<int>(values.size()) != shape->second.count) {
            return fail(ctx, key.line, key.text + " takes " + std::to_string(shape->second.count) +
                                           " value(s)");
        }
        for (size_t i = 0; i < values.size(); ++i) {
            const Token& v = values[i];
            if (shape->second.isFloat) {
                if (!parseFloat(v.text, assignment.floats[i])) {
                    return fail(ctx, v.line, key.text + " takes numbers, not '" + describe(v) + "'");
                }
                continue;
            }
            const auto e = enumNames().find(v.text);
            // Both sides have to agree: DepthMask = Less fails because Less is no boolean, and
            // DepthFunc = true fails because true is one.
            const bool boolean = v.text == "true" || v.text == "false";
            if (e == enumNames().end() || boolean != shape->second.isBoolean) {
                return fail(ctx, v.line, "'" + describe(v) + "' is not a value of " + key.text);
            }
            assignment.values[i] = e->second;
        }
        pass.states.push_back(assignment);
        return true;
    }

    // Samplers without an explicit Unit take the lowest units not taken, in
    // declaration order.
    void assignTextureUnits() {
        // Explicit units are gathered in a loop of their own, because a sampler declared later may
        // have claimed one. With 0 and 2 claimed, three samplers without a Unit get 1, 3 and 4.
        std::set<int> taken;
        for (const auto& p : effect.parameters) {
            if (isSampler(p.type) && p.unit >= 0) taken.insert(p.unit);
        }
        int nextUnit = 0;
        for (auto& p : effect.parameters) {
            if (!isSampler(p.type) || p.unit >= 0) continue;
            while (taken.count(nextUnit) != 0) ++nextUnit;
            p.unit = nextUnit;
            taken.insert(nextUnit);
        }
    }

    EffectDescription& effect;
    std::string& listing;
    // Canonical paths, so different spellings of one file count as the same.
    std::set<std::string> seen;
    std::vector<std::pair<std::string, SourceLocation>> programUses;
    int errors = 0;
};

}  // namespace

// Adds to effect and listing without clearing them, so the description passed in should be a fresh
// one. After a false result it may be partly filled: an error in the third technique leaves the
// first two in place.
bool parseEffectFile(const std::string& path, EffectDescription& effect, std::string& listing) {
    Parser parser(effect, listing);
    if (!parser.parseFile(path, 0)) return false;
    return parser.finish();
}

}  // namespace fx
