/*
 * Walks the effect text with a single cursor, pos, and a line counter that moves with it. next()
 * skips blanks and comments and cuts one token, peek() does the same and puts the cursor back, and
 * readRawBlock goes on from the same cursor to copy GLSL out whole. Code that advances pos over a
 * newline must also raise line, or later messages point to the wrong place.
 */
#include "fx/EffectLexer.h"

#include <cctype>

namespace fx {

void EffectLexer::skipSpaceAndComments() {
    while (pos < source.size()) {
        const char c = source[pos];
        if (c == '\n') {
            ++line;
            ++pos;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (source.compare(pos, 2, "//") == 0) {
            while (pos < source.size() && source[pos] != '\n') ++pos;
        } else if (source.compare(pos, 2, "/*") == 0) {
            pos += 2;
            while (pos < source.size() && source.compare(pos, 2, "*/") != 0) {
                if (source[pos] == '\n') ++line;
                ++pos;
            }
            pos = (pos < source.size()) ? pos + 2 : pos;
        } else {
            return;
        }
    }
}

Token EffectLexer::next() {
    skipSpaceAndComments();
    Token token;
    token.line = line;
    if (pos >= source.size()) {
        token.kind = Token::Kind::End;
        return token;
    }
    const char c = source[pos];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        const size_t start = pos;
        while (pos < source.size() &&
               (std::isalnum(static_cast<unsigned char>(source[pos])) || source[pos] == '_')) {
            ++pos;
        }
        token.kind = Token::Kind::Identifier;
        token.text = source.substr(start, pos - start);
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
        // A leading sign belongs to the number, and a later sign is taken only right after e or E:
        // "1.5e-3" is one token, while "1-2" gives "1" and "-2". Letters are let through, so
        // "0.5f" and even "3abc" come out whole and the parser decides on them.
        const size_t start = pos;
        ++pos;
        while (pos < source.size() &&
               (std::isalnum(static_cast<unsigned char>(source[pos])) || source[pos] == '.' ||
                ((source[pos] == '-' || source[pos] == '+') &&
                 (source[pos - 1] == 'e' || source[pos - 1] == 'E')))) {
            ++pos;
        }
        token.kind = Token::Kind::Number;
        token.text = source.substr(start, pos - start);
    } else if (c == '"') {
        const size_t start = ++pos;
        while (pos < source.size() && source[pos] != '"' && source[pos] != '\n') ++pos;
        if (pos >= source.size() || source[pos] != '"') {
            token.kind = Token::Kind::Invalid;
            token.text = "unterminated string";
            return token;
        }
        token.kind = Token::Kind::String;
        token.text = source.substr(start, pos - start);
        ++pos;
    } else {
        token.kind = Token::Kind::Punct;
        token.text = std::string(1, c);
        ++pos;
    }
    return token;
}

Token EffectLexer::peek() {
    // pos and line are all that next() changes in the lexer, so restoring both undoes it.
    const size_t savedPos = pos;
    const int savedLine = line;
    Token token = next();
    pos = savedPos;
    line = savedLine;
    return token;
}

bool EffectLexer::readRawBlock(std::string& text, int& firstLine) {
    const size_t start = pos;
    firstLine = line;
    // The opening brace is already consumed, hence 1. For "{ if (a) { b; } }" the depth goes 1, 2,
    // 1, 0 and the text ends just before the last brace.
    int depth = 1;
    while (pos < source.size()) {
        if (source.compare(pos, 2, "//") == 0) {
            while (pos < source.size() && source[pos] != '\n') ++pos;
            continue;
        }
        if (source.compare(pos, 2, "/*") == 0) {
            pos += 2;
            while (pos < source.size() && source.compare(pos, 2, "*/") != 0) {
                if (source[pos] == '\n') ++line;
                ++pos;
            }
            pos = (pos < source.size()) ? pos + 2 : pos;
            continue;
        }
        const char c = source[pos];
        if (c == '\n') {
            ++line;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            text = source.substr(start, pos - start);
            ++pos;
            return true;
        }
        ++pos;
    }
    return false;
}

}  // namespace fx
