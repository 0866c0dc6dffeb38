/*
 * Compiles shader stages, links them into a GL program and keeps its uniforms in step with the
 * parameters. The order is addStage() for each stage, link(), attachParameters(), then use()
 * whenever the program is to draw. Attaching records a slot per parameter found, either a uniform
 * location or a uniform buffer binding, together with the version last uploaded. use() and
 * uploadIfChanged() compare that version with the parameter's and upload when they differ. Slots
 * are keyed by parameter address, so the parameters must stay alive and in place while the program
 * is used.
 */
#include "fx/ProgramObject.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "fx/AttributeSlots.h"
#include "fx/Parameter.h"
#include "fx/UniformBuffers.h"

namespace fx {

const std::vector<AttributeBinding>& standardAttributes() {
    static const std::vector<AttributeBinding> bindings = {
        {slot::POSITION, "aPosition"},   {slot::NORMAL, "aNormal"},     {slot::TEX_COORD, "aTexCoord"},
        {slot::BONE_0, "aBone0"},        {slot::BONE_0 + 1, "aBone1"},  {slot::BONE_0 + 2, "aBone2"},
        {slot::BONE_0 + 3, "aBone3"},    {slot::TANGENT, "aTangent"},   {slot::BITANGENT, "aBitangent"},
    };
    return bindings;
}

// Each line is tried against the three formats in turn, and a line that fits none passes through
// unchanged. With file 0 named "a.fx", "0(12) : error X" becomes "a.fx:12: error X", and "ERROR:
// 0:12: X" becomes "ERROR: a.fx:12: X".
std::string namedSourceLog(const std::string& log, const std::vector<std::string>& files) {
    // Mesa: "0:12(5): error: ..."; others: "0(12) : error ..." or "ERROR: 0:12: ...".
    static const std::regex mesa(R"(^(\s*)(\d+):(\d+)\((\d+)\):)");
    static const std::regex nvidia(R"(^(\s*)(\d+)\((\d+)\) :)");
    static const std::regex plain(R"(^(\s*(?:ERROR|WARNING): )(\d+):(\d+):)");
    auto fileName = [&](const std::string& index) {
        const size_t i = std::stoul(index);
        // A source number beyond the list is left as the number itself.
        return i < files.size() ? files[i] : index;
    };
    std::istringstream in(log);
    std::string line;
    std::string out;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, mesa)) {
            // The matches in m point into line, so the whole replacement is built as a temporary
            // before line is overwritten.
            line = m[1].str() + fileName(m[2]) + ":" + m[3].str() + ":" + m[4].str() + ":" +
                   m.suffix().str();
        } else if (std::regex_search(line, m, nvidia)) {
            line = m[1].str() + fileName(m[2]) + ":" + m[3].str() + ":" + m.suffix().str();
        } else if (std::regex_search(line, m, plain)) {
            line = m[1].str() + fileName(m[2]) + ":" + m[3].str() + ":" + m.suffix().str();
        }
        out += line + "\n";
    }
    return out;
}

ProgramObject::~ProgramObject() {
    for (GLuint shader : shaders) glDeleteShader(shader);
    if (program != 0) glDeleteProgram(program);
}

bool ProgramObject::addStage(GLenum stage, const std::string& source,
                             const std::vector<std::string>& files, std::string& log) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    // Stored before the status is known, so that the destructor also frees a shader that failed to
    // compile.
    shaders.push_back(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating NUL and is 0 when there is no log. At least one
    // byte is kept, and the text is then cut at the first NUL.
    std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, info.data());
    info.resize(info.find('\0') == std::string::npos ? info.size() : info.find('\0'));
    log += namedSourceLog(info, files);
    return false;
}

bool ProgramObject::link(std::string& log) {
    program = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program, shader);
    // Attribute locations take effect at the next link, so they must be bound before
    // glLinkProgram. Names the shaders do not use are ignored by GL.
    for (const AttributeBinding& binding : standardAttributes()) {
        glBindAttribLocation(program, binding.location, binding.name);
    }
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, info.data());
        info.resize(info.find('\0') == std::string::npos ? info.size() : info.find('\0'));
        log += "link error: " + info;
        if (!log.empty() && log.back() != '\n') log += "\n";
        return false;
    }
    // The linked program no longer needs its shader objects. A shader deleted while attached would
    // live on until the program goes, hence the detach first. After a failed link this is not
    // reached, and the destructor cleans up.
    for (GLuint shader : shaders) {
        glDetachShader(program, shader);
        glDeleteShader(shader);
    }
    shaders.clear();
    isLinked = true;
    return true;
}

std::vector<ActiveUniform> ProgramObject::activeUniforms() const {
    std::vector<ActiveUniform> result;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum glType = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &glType,
                           name);
        ValueType type;
        switch (glType) {
            case GL_FLOAT: type = ValueType::Float; break;
            case GL_FLOAT_VEC2: type = ValueType::Vec2; break;
            case GL_FLOAT_VEC3: type = ValueType::Vec3; break;
            case GL_FLOAT_VEC4: type = ValueType::Vec4; break;
            case GL_FLOAT_MAT4: type = ValueType::Mat4; break;
            case GL_SAMPLER_2D: type = ValueType::Sampler2D; break;
            case GL_SAMPLER_2D_SHADOW: type = ValueType::Sampler2DShadow; break;
            case GL_SAMPLER_CUBE: type = ValueType::SamplerCube; break;
            default: continue;  // built-in state and types no setter can fill
        }
        std::string uniformName = name;
        // GL reports an array under the name of its first element: "bones[0]" with size 30 becomes
        // "bones" with arraySize 30. An array of one element gives 1, while a plain uniform gives
        // 0, so the suffix decides and not the size.
        const bool isArray = uniformName.size() > 3 &&
                             uniformName.compare(uniformName.size() - 3, 3, "[0]") == 0;
        if (isArray) uniformName.resize(uniformName.size() - 3);
        if (uniformName.compare(0, 3, "gl_") == 0) continue;
        result.push_back({uniformName, type, isArray ? size : 0});
    }
    return result;
}

void ProgramObject::attachParameters(const std::vector<Parameter*>& parameters) {
    // The glUniform calls below write to whichever program is current, so this one is made current
    // for the duration and the caller's is put back at the end. The program must be linked
    // already.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    GLuint nextBinding = 0;
    for (Parameter* p : parameters) {
        // A parameter kept in a uniform block: the block gets a binding of its
        // own in this program, and use() binds the parameter's buffer there.
        const GLuint block = glGetUniformBlockIndex(program, uniformBlockName(p->name()).c_str());
        if (block != GL_INVALID_INDEX) {
            glUniformBlockBinding(program, block, nextBinding);
            // The uploaded version starts at 0, and the upload that follows sets it. Bindings
            // count up from 0 in each program, so two programs may use the same number for
            // different parameters.
            Slot slot{-1, 0, 0, static_cast<GLint>(nextBinding++)};
            upload(*p, slot);
            slots[p] = slot;
            continue;
        }
        const GLint location = glGetUniformLocation(program, p->name().c_str());
        // The program does not use this parameter. Without a slot, later changes to it are skipped
        // here.
        if (location < 0) continue;
        if (isSampler(p->type())) {
            // The unit of a sampler stays fixed, so it is set once and needs no slot; textures are
            // bound by the parameter itself.
            glUniform1i(location, p->unit());
            continue;
        }
        GLint activeSize = 1;
        if (p->arraySize() > 0) {
            // The linker may drop unused trailing elements: find the last live one.
            activeSize = 0;
            // Searching from the end, an array of 30 whose last live element is 11 gives
            // activeSize 12, and uploads then send 12 elements.
            for (int i = p->arraySize() - 1; i >= 0 && activeSize == 0; --i) {
                const std::string element = p->name() + "[" + std::to_string(i) + "]";
                if (glGetUniformLocation(program, element.c_str()) >= 0) activeSize = i + 1;
            }
        }
        Slot slot{location, activeSize, 0};
        upload(*p, slot);
        slots[p] = slot;
    }
    glUseProgram(static_cast<GLuint>(previous));
}

void ProgramObject::use() {
    glUseProgram(program);
    for (auto& [parameter, slot] : slots) {
        if (slot.uploadedVersion != parameter->version()) upload(*parameter, slot);
        // Buffer bindings belong to the context and not to the program, so another program may
        // have taken this number. They are bound again on each use, even when no value changed.
        if (slot.binding >= 0) {
            glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(slot.binding), parameter->uniformBuffer());
        }
    }
}

// Must be called while this program is current, because plain uniforms are written to the current
// program. A block parameter needs no new binding here: its buffer keeps the same name when its
// storage is replaced.
void ProgramObject::uploadIfChanged(Parameter& parameter) {
    const auto it = slots.find(&parameter);
    if (it != slots.end() && it->second.uploadedVersion != parameter.version()) {
        upload(parameter, it->second);
    }
}

void ProgramObject::upload(const Parameter& p, Slot& slot) const {
    if (slot.binding >= 0) {
        p.uniformBuffer();  // written where it changed; every program that keeps it in a block reads it there
        slot.uploadedVersion = p.version();
        return;
    }
    const float* data = p.values().data();
    const GLsizei count = slot.activeSize;
    switch (p.type()) {
        case ValueType::Float: glUniform1fv(slot.location, count, data); break;
        case ValueType::Vec2: glUniform2fv(slot.location, count, data); break;
        case ValueType::Vec3: glUniform3fv(slot.location, count, data); break;
        case ValueType::Vec4: glUniform4fv(slot.location, count, data); break;
        // Row-major values for column vectors: GL transposes them into GLSL's mat4.
        case ValueType::Mat4: glUniformMatrix4fv(slot.location, count, GL_TRUE, data); break;
        default: break;
    }
    slot.uploadedVersion = p.version();
}

}  // namespace fx
