/*
 * Creates effects and lone vertex programs from files and answers what this GL can do. Both create
 * methods first clear the stored error and listing, then stop at the first failing step, which
 * fail() records, and return null. The GL queries need a current context with GLEW's functions
 * loaded.
 */
#include "fx/Context.h"

#include <GL/glew.h>

#include <fstream>
#include <sstream>

#include "fx/Effect.h"
#include "fx/GlslAssembler.h"
#include "fx/SourceFiles.h"
#include "fx/VertexProgram.h"
#include "platform/PathUtil.h"

namespace fx {

const char* errorString(ErrorCode error) {
    switch (error) {
        case ErrorCode::None: return "no error";
        case ErrorCode::FileNotReadable: return "effect error: the file could not be read";
        case ErrorCode::InvalidEffect: return "effect error: the effect file is not valid";
        case ErrorCode::CompileFailed: return "effect error: a program did not compile or link";
    }
    return "effect error";
}

Profile latestVertexProfile() {
    // glCreateShader is a pointer that GLEW fills in; it stays null where the GL has no such
    // function, hence the test.
    return (glCreateShader != nullptr && glGetString(GL_SHADING_LANGUAGE_VERSION) != nullptr)
               ? Profile::GlslVertex
               : Profile::Unknown;
}

void enableProfile(Profile) {}

void disableProfile(Profile profile) {
    if (profile != Profile::Unknown) glUseProgram(0);
}

void Context::fail(ErrorCode code, std::string text) {
    error = code;
    listing = std::move(text);
}

bool Context::supports(const std::string& glslVersion,
                       const std::vector<std::string>& extensions) const {
    const char* glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    if (glsl == nullptr) return false;
    // "4.50 ..." -> 450
    int major = 0, minor = 0;
    // A text that does not start with major.minor, as on OpenGL ES, counts as unsupported.
    if (std::sscanf(glsl, "%d.%d", &major, &minor) != 2) return false;
    // A single digit counts as tens, so "4.5" gives 450 just as "4.50" does.
    const int available = major * 100 + (minor < 10 ? minor * 10 : minor);
    if (glslVersionNumber(glslVersion) > available) return false;

    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (const std::string& wanted : extensions) {
        bool found = false;
        for (GLint i = 0; i < count && !found; ++i) {
            const char* name =
                reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            found = name != nullptr && wanted == name;
        }
        if (!found) return false;
    }
    return true;
}

std::unique_ptr<Effect> Context::createEffectFromFile(const std::string& path) {
    error = ErrorCode::None;
    listing.clear();
    std::string probe, why;
    // The text read here is dropped: this early read serves to report an unreadable file as
    // FileNotReadable and not as an invalid effect.
    if (!readSourceFile(toNativePath(path), probe, why)) {
        fail(ErrorCode::FileNotReadable, path + ": cannot open the file (" + why + ")\n");
        return nullptr;
    }
    EffectDescription description;
    std::string messages;
    if (!parseEffectFile(path, description, messages)) {
        fail(ErrorCode::InvalidEffect, messages);
        return nullptr;
    }
    std::unique_ptr<Effect> effect(new Effect(*this, path));
    // On failure the unique_ptr destroys the half-built effect as the method returns null.
    if (!effect->build(description, messages)) {
        fail(ErrorCode::CompileFailed, messages);
        return nullptr;
    }
    return effect;
}

std::unique_ptr<VertexProgram> Context::createVertexProgramFromFile(const std::string& path) {
    error = ErrorCode::None;
    listing.clear();
    const std::string nativePath = toNativePath(path);
    std::string source, why;
    if (!readSourceFile(nativePath, source, why)) {
        fail(ErrorCode::FileNotReadable, path + ": cannot open the file (" + why + ")\n");
        return nullptr;
    }
    if (source.find("#version") == std::string::npos) {
        source = "#version 330 compatibility\n#line 1 0\n" + source;
    }
    std::unique_ptr<VertexProgram> program(new VertexProgram(path));
    std::string messages;
    if (!program->program.addStage(GL_VERTEX_SHADER, source, {nativePath}, messages)) {
        fail(ErrorCode::CompileFailed, messages);
        return nullptr;
    }
    return program;
}

}  // namespace fx
