// The effect parser and the GLSL assembly with its include resolution, as far
// as they run before anything reaches GL. The shared include files of the
// demo sit beside the input, so includes of them expand.
#include <filesystem>

#include "FuzzInput.h"
#include "fx/EffectDescription.h"
#include "fx/GlslAssembler.h"

namespace {

void copyIncludes() {
    static bool copied = false;
    if (copied) return;
    copied = true;
    const char* source = std::getenv("MOATLIGHT_EFFECT_INCLUDES");
    if (source == nullptr) return;
    std::error_code error;
    std::filesystem::copy(source, fuzzinput::folder() / "include",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    copyIncludes();
    const std::string path = fuzzinput::write("effect.glfx", data, size);
    fx::EffectDescription effect;
    std::string listing;
    if (!fx::parseEffectFile(path, effect, listing)) return 0;
    for (const fx::TechniqueDescription& technique : effect.techniques) {
        const std::string version = technique.glslVersion.empty() ? effect.glslVersion : technique.glslVersion;
        fx::glslVersionNumber(version);
        for (const fx::PassDescription& pass : technique.passes) {
            for (const auto& [name, stage] : {std::pair{pass.vertexProgram, GLenum(GL_VERTEX_SHADER)},
                                             std::pair{pass.fragmentProgram, GLenum(GL_FRAGMENT_SHADER)}}) {
                const auto program = effect.programs.find(name);
                if (program == effect.programs.end()) continue;
                std::vector<std::string> files = effect.files;
                std::string source, log;
                fx::assembleStage(effect, version, stage, program->second, files, source, log);
            }
        }
    }
    return 0;
}
