#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fx {

class Effect;
class VertexProgram;

enum class ErrorCode { None, FileNotReadable, InvalidEffect, CompileFailed };
const char* errorString(ErrorCode error);

// Profiles of lone programs. Unknown only on a GL without GLSL.
enum class Profile { Unknown = 0, GlslVertex = 1 };
Profile latestVertexProfile();
void enableProfile(Profile profile);
void disableProfile(Profile profile);

// Creates effects and programs and remembers the last error and listing.
class Context {
public:
    Context() = default;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Null on failure; then lastError() and lastListing() say why, with file:line messages.
    std::unique_ptr<Effect> createEffectFromFile(const std::string& path);
    std::unique_ptr<VertexProgram> createVertexProgramFromFile(const std::string& path);

    bool isEffect(const Effect* effect) const { return liveEffects.count(effect) != 0; }
    ErrorCode lastError() const { return error; }
    const std::string& lastListing() const { return listing; }

    // This GL compiles the GLSL version and offers every extension named.
    bool supports(const std::string& glslVersion, const std::vector<std::string>& extensions) const;

private:
    friend class Effect;
    void registerEffect(const Effect* effect) { liveEffects.insert(effect); }
    void unregisterEffect(const Effect* effect) { liveEffects.erase(effect); }
    void fail(ErrorCode code, std::string text);

    std::set<const Effect*> liveEffects;
    ErrorCode error = ErrorCode::None;
    std::string listing;
};

}  // namespace fx
