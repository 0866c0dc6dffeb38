/*
 * Draws bitmap text, the message log and plain rectangles with the HUD effect. loadFont fills the
 * glyph table and the font texture; drawText looks up one glyph per character and draws it as two
 * triangles. drawRects shares that path but gathers its rectangles into one batch and uses a white
 * texel in place of the font. Messages are stored as pointers, with run-time texts held in a list
 * beside them, and updateMessages has to be called regularly for old ones to go. Drawing needs a
 * current camera and the HUD shader.
 */
#include "hud/GTextRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "fx/AttributeSlots.h"
#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "platform/RegularFiles.h"
#include "platform/TextFields.h"
#include "render/GScene.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

using namespace textfields;

// The renderer is created on the first call and not deleted, so references to it stay valid until
// the process ends.
GTextRenderer& GTextRenderer::instance() {
    static GTextRenderer* renderer = new GTextRenderer();
    return *renderer;
}

namespace {

// A number read from a word, starting at the given character of it.
float numberFrom(const char* word, std::size_t from) {
    std::size_t pos = 0;
    const std::size_t length = std::strlen(word);
    // A word with no character at `from` gives 0 instead of being read past its end.
    return length > from ? readFloatField(word + from, pos) : 0.0f;
}

// The codes the text drawing can look up (it indexes glyphs by char), whole numbers only.
bool isCharacterCode(float value) {
    // These tests also keep the later cast to int defined: 65 passes, while 65.5, 300 and NaN do
    // not.
    return std::isfinite(value) && value >= -128.0f && value <= 255.0f && value == std::floor(value);
}

// Sizes and texture coordinates: finite and of a size a glyph can have.
bool isGlyphNumber(float value) { return std::isfinite(value) && std::fabs(value) <= 65536.0f; }

// One pass of the HUD effect over indexed screen triangles from client
// arrays, coloured by texture (the font, or a white texel for plain colour).
void drawScreenTriangles(GShader* shader, unsigned texture, const float* positions, const float* uvs, int indexCount,
                         GLenum indexType, const void* indices) {
    shader->setPassState();
    glEnable(GL_TEXTURE_2D);
    // The name may be one GL does not know, such as the initial -1 of fontTexture; the bind is
    // skipped then.
    if (glIsTexture(texture)) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    shader->setTexture("TextureMap", texture);
    shader->enableTexture("TextureMap");
    shader->setFloat("UseAlpha", 0.0f);
    shader->disableTexture("AlphaMap");
    // With a buffer bound, GL would take the pointers below as offsets into it rather than as
    // addresses in client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(fx::slot::POSITION);
    glEnableVertexAttribArray(fx::slot::TEX_COORD);
    glVertexAttribPointer(fx::slot::POSITION, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(fx::slot::TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, uvs);
    glDrawElements(GL_TRIANGLES, indexCount, indexType, indices);
    glDisableVertexAttribArray(fx::slot::POSITION);
    glDisableVertexAttribArray(fx::slot::TEX_COORD);
    shader->resetPassState();
}

}  // namespace

bool GTextRenderer::loadFont(const std::string& tablePath, const std::string& texturePath) {
    // Only a regular file: a device would feed the reader for ever.
    std::FILE* file = regularFileProblem(tablePath).empty() ? std::fopen(tablePath.c_str(), "r") : nullptr;
    // This return comes before the texture is loaded and leaves the glyphs as they were.
    if (file == nullptr) {
        std::cout << "Couldn't open file " << tablePath << "... aborting!\n";
        std::cerr << "Warning: cannot read the font " << tablePath << "; no text is drawn." << std::endl;
        return true;
    }
    int characters = 0;
    char line[LINE_SIZE];
    bool inBlock = false;
    int code = 0;
    GGlyph values;  // held across blocks: a block that omits a line keeps the last value
    int lineNumber = 0;
    auto reject = [&](const char* what) {
        std::cerr << "Warning: " << tablePath << " line " << lineNumber << ": " << what
                  << " out of range; ignored" << std::endl;
    };
    // A number of a glyph line, or the value held so far when the file's is out of range.
    auto metric = [&](const char* word, std::size_t from, float held) {
        const float value = numberFrom(word, from);
        if (isGlyphNumber(value)) return value;
        reject("a glyph number");
        return held;
    };
    bool skipBlock = false;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        ++lineNumber;
        // Each line without its line break.
        const std::size_t length = std::strlen(line);
        if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
        skipBlanks(line);
        char words[5][FIELD_SIZE] = {};
        std::size_t pos = 0;
        for (auto& word : words) readNameField(line, pos, word, FIELD_SIZE);
        if (!inBlock) {
            if (line[0] == 'S' && std::strcmp(words[0], "Section") == 0 && std::strcmp(words[1], "Character") == 0) {
                // The code word's first character is skipped.
                const float number = numberFrom(words[2], 1);
                // A block with an unusable code is still entered, so its lines are consumed up to
                // the closing brace. Its numbers still go into `values`, where later blocks can
                // inherit them.
                skipBlock = !isCharacterCode(number);
                if (skipBlock) reject("a character code");
                code = skipBlock ? 0 : static_cast<int>(number);
                inBlock = true;
            }
            continue;
        }
        if (line[0] == 'F' && std::strcmp(words[0], "Float") == 0) {
            if (std::strcmp(words[1], "Width") == 0) values.width = metric(words[3], 0, values.width);
            if (std::strcmp(words[1], "Height") == 0) values.height = metric(words[3], 0, values.height);
        } else if (line[0] == 'V' && std::strcmp(words[0], "Vector2") == 0) {
            if (std::strcmp(words[1], "MinCoord") == 0) {
                // The first number of a pair has one leading character to skip, the second has
                // none: the words "(0.25" and "0.5" give 0.25 and 0.5.
                values.minU = metric(words[3], 1, values.minU);
                values.minV = metric(words[4], 0, values.minV);
            } else if (std::strcmp(words[1], "MaxCoord") == 0) {
                values.maxU = metric(words[3], 1, values.maxU);
                values.maxV = metric(words[4], 0, values.maxV);
            }
        } else if (line[0] == '}') {
            if (!skipBlock) {
                // When a code occurs twice the later block replaces the earlier one, though
                // `characters` counts both.
                glyphs[code] = values;  // a block without a usable code is left out
                ++characters;
            }
            inBlock = false;
        }
    }
    std::fclose(file);
    if (characters == 0)
        std::cerr << "Warning: the font " << tablePath << " defines no character; no text is drawn." << std::endl;
    fontTexture = GTextureCache::instance()->loadTexture(texturePath, READ_ORIGIN_UL | READ_BUILD_MIPMAPS);
    return false;
}

int GTextRenderer::addMessage(const char* text) {
    messages.push_back(text);
    return 0;
}

int GTextRenderer::addMessage(const std::string& text) {
    // A list does not move its strings when others are added or removed, so the pointer put into
    // the log stays valid. A vector could move them.
    ownedMessages.push_back(text);
    return addMessage(ownedMessages.back().c_str());
}

int GTextRenderer::updateMessages(double time) {
    // One timer serves the whole log, not each message: the oldest goes whenever more than 10 s
    // have passed since the last expiry, however recently it was added. The timer restarts even
    // when the log is empty.
    if (time > lastExpiry + 10.0) {
        lastExpiry = time;
        if (!messages.empty()) messages.pop_front();
    }
    // Eight messages need three calls to come down to five; a call in which the timer also ran out
    // drops two.
    if (messages.size() > 5) messages.pop_front();
    // A copied text goes once its message has left the log.
    ownedMessages.remove_if([&](const std::string& owned) {
        // This compares addresses, not characters, so two messages with equal texts are told
        // apart.
        return std::find(messages.begin(), messages.end(), owned.c_str()) == messages.end();
    });
    return 0;
}

int GTextRenderer::drawMessages() {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // The oldest message is at the top, at y 685, and each later one is 30 units lower: the
        // third is at 625.
        drawText(messages[i], GVec4f(5, 685.0f - 30.0f * static_cast<float>(i), 0, 0));
    }
    return 0;
}

int GTextRenderer::drawText(const char* text, GVec4f position) {
    GCamera* camera = GScene::instance().getCurrentCamera();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::HUD);
    if (text == nullptr || camera == nullptr || shader == nullptr) return 0;
    const GMatrix16 identity = GMatrix16::identity();
    const std::uint16_t indices[6] = {0, 2, 1, 2, 3, 1};
    std::copy(indices, indices + 6, quadIndices);
    float x = position.x;
    const float y = position.y;
    for (const char* c = text; *c != '\0'; ++c) {
        // The signed cast makes bytes above 127 negative keys: byte 200 looks up -56. A character
        // the font lacks gets an empty glyph added to the map, which has no area and no advance.
        const GGlyph& g = glyphs[static_cast<int>(static_cast<signed char>(*c))];
        // The quad is rounded to whole units but the advance below is not, so rounding errors
        // don't add up along the line: a width of 0.0205 draws 21 units wide and advances 20.992.
        const float w = std::floor(g.width * 1024.0f + 0.5f), h = std::floor(g.height * 1024.0f + 0.5f);
        // Corners run upper left, upper right, lower left, lower right. The texture's first row is
        // the glyph's top, so minV goes with y + h.
        const float corners[8] = {x, y + h, x + w, y + h, x, y, x + w, y};
        const float uvs[8] = {g.minU, g.minV, g.maxU, g.minV, g.minU, g.maxV, g.maxU, g.maxV};
        std::copy(corners, corners + 8, quadPositions);
        std::copy(uvs, uvs + 8, quadTexCoords);
        shader->setMatrix("Projection", camera->orthoProjection.data());
        shader->setMatrix("Transform", identity.data());
        registry->beginShader(effect_keys::HUD);
        while (shader->nextPass()) {
            drawScreenTriangles(shader, static_cast<unsigned>(fontTexture), quadPositions, quadTexCoords, 6,
                                GL_UNSIGNED_SHORT, quadIndices);
        }
        registry->endShader(effect_keys::HUD);
        x += g.width * 1024.0f;
    }
    return 0;
}

void GTextRenderer::drawRects(const std::vector<ScreenRect>& rects, const float colour[4]) {
    GCamera* camera = GScene::instance().getCurrentCamera();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::HUD);
    if (rects.empty() || camera == nullptr || shader == nullptr) return;
    if (whiteTexture == 0) {
        // The text effect colours by its texture: one white texel makes it a plain colour.
        const std::uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // The texture has a single level, and GL's default minifying filter expects mipmaps;
        // without this setting it would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    std::vector<float> positions, uvs;
    std::vector<GLuint> indices;
    for (const ScreenRect& r : rects) {
        // Each rectangle adds four corners, so the second starts at 4 and its indices are 4, 6, 5,
        // 6, 7, 5. They are 32-bit because 16 bits would run out after 16384 rectangles.
        const auto first = static_cast<GLuint>(positions.size() / 2);
        positions.insert(positions.end(), {r.x, r.y + r.height, r.x + r.width, r.y + r.height, r.x, r.y, r.x + r.width, r.y});
        uvs.insert(uvs.end(), {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
        for (GLuint k : {0u, 2u, 1u, 2u, 3u, 1u}) indices.push_back(first + k);
    }
    const GMatrix16 identity = GMatrix16::identity();
    shader->setMatrix("Projection", camera->orthoProjection.data());
    shader->setMatrix("Transform", identity.data());
    // drawText sets no TextColor of its own, so this one must not outlast the call.
    shader->setFloat4("TextColor", colour[0], colour[1], colour[2], colour[3]);
    registry->beginShader(effect_keys::HUD);
    while (shader->nextPass()) {
        drawScreenTriangles(shader, whiteTexture, positions.data(), uvs.data(), static_cast<int>(indices.size()),
                            GL_UNSIGNED_INT, indices.data());
    }
    registry->endShader(effect_keys::HUD);
    shader->setFloat4("TextColor", 1.0f, 1.0f, 1.0f, 1.0f);  // the text's own colour again
}
