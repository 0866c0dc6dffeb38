#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// The small text primitives of the model and font readers. Lines are plain
// NUL-terminated buffers; positions are indices that the readers advance.
namespace textfields {

constexpr std::size_t LINE_SIZE = 255;   // room for 254 characters
constexpr std::size_t FIELD_SIZE = 100;  // names and paths: 99 characters

// Removes leading spaces and tabs when the line starts with one.
void skipBlanks(char* line);
// Reads a number field; "//" starts a comment and reads as 0.
float readFloatField(const char* line, std::size_t& pos);
// Copies up to a space, tab, newline or the end, at most outSize - 1 characters.
void readPathField(const char* line, std::size_t& pos, char* out, std::size_t outSize);
// Clears out, skips spaces, copies up to a space or the end (at most outSize - 1
// characters), drops a trailing newline or carriage return, and moves past the space.
void readNameField(const char* line, std::size_t& pos, char* out, std::size_t outSize);
bool endsWith(const std::string& text, const std::string& suffix);

}  // namespace textfields

// Copies text into a fixed-size field: cut at the field's size, always terminated.
template <std::size_t N>
void copyText(char (&field)[N], const char* text) {
    const char* source = text != nullptr ? text : "";
    const std::size_t length = strnlen(source, N - 1);  // cut at the field's size
    std::memcpy(field, source, length);
    field[length] = '\0';
}
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text) {
    copyText(field, text.c_str());
}
