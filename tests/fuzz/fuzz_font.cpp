// The font descriptor: every glyph kept has a code the text drawing can look up
// and finite numbers.
#include <cmath>

#include "FuzzInput.h"
#include "hud/GTextRenderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GTextRenderer& text = GTextRenderer::instance();
    text.glyphs.clear();
    // No texture: the table is what is read here (and no GL context is needed).
    text.loadFont(fuzzinput::write("font.data", data, size), (fuzzinput::folder() / "absent.tga").string());
    for (const auto& [code, glyph] : text.glyphs) {
        if (code < -128 || code > 255) __builtin_trap();
        if (!std::isfinite(glyph.width) || !std::isfinite(glyph.height) || !std::isfinite(glyph.minU) ||
            !std::isfinite(glyph.maxV))
            __builtin_trap();
    }
    return 0;
}
