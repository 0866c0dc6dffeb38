#pragma once

#include <string>

namespace fx {

struct Token {
    enum class Kind { End, Identifier, Number, String, Punct, Invalid };
    Kind kind = Kind::End;
    std::string text;
    int line = 1;
};

// Splits the wrapper syntax of an effect file into tokens, skipping comments.
// GLSL blocks are not tokenised: readRawBlock takes them verbatim.
class EffectLexer {
public:
    explicit EffectLexer(std::string text) : source(std::move(text)) {}

    Token next();
    Token peek();
    // After a '{' has been consumed: returns the text up to the matching '}'
    // (consumed too), counting braces outside comments. `firstLine` is the line
    // the text starts on. False when the file ends first.
    bool readRawBlock(std::string& text, int& firstLine);
    int currentLine() const { return line; }

private:
    void skipSpaceAndComments();

    std::string source;
    size_t pos = 0;
    int line = 1;
};

}  // namespace fx
