#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "math/GVec4f.h"

// One character of the bitmap font: its rectangle in the font texture (first
// row at the top) and its size in 1/1024 of the screen; the width is also the advance.
struct GGlyph {
    float minU = 0, minV = 0, maxU = 0, maxV = 0, width = 0, height = 0;
};

constexpr const char* FONT_TABLE_FILE = "Data/fontsux.data";
constexpr const char* FONT_TEXTURE_FILE = "Data/fonttexture.tga";

// A rectangle on the screen, in the HUD's units: lower left corner and size.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Screen text from the bitmap font, and the short message log in the upper left.
class GTextRenderer {
public:
    static GTextRenderer& instance();

    // Reads the glyph table and loads the font texture; true when the table cannot be opened.
    bool loadFont(const std::string& tablePath = FONT_TABLE_FILE, const std::string& texturePath = FONT_TEXTURE_FILE);
    // Appends a message; the text must live as long as the program (constant texts).
    int addMessage(const char* text);
    // Appends a message made at run time (a file name, say); the log keeps its copy.
    int addMessage(const std::string& text);
    // At most one message ages out every 10 s; the log is cut back to five, one line per call.
    int updateMessages(double time);
    int drawMessages();
    // Draws the text with its first character's lower left corner at x, y of position.
    int drawText(const char* text, GVec4f position);
    // Filled rectangles of one colour (RGBA; alpha blends), with the same effect as the text.
    void drawRects(const std::vector<ScreenRect>& rects, const float colour[4]);

    std::map<int, GGlyph> glyphs;
    int fontTexture = -1;
    float quadPositions[8] = {};
    float quadTexCoords[8] = {};
    std::uint16_t quadIndices[6] = {};
    double lastExpiry = 0.0;
    std::deque<const char*> messages;

private:
    GTextRenderer() = default;
    std::list<std::string> ownedMessages;  // texts of messages made at run time
    unsigned whiteTexture = 0;
};
