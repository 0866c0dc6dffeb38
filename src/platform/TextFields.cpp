#include "platform/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace textfields {

void skipBlanks(char* line) {
    if (line[0] != ' ' && line[0] != '\t') return;
    std::size_t n = 0;
    while (line[n] == ' ' || line[n] == '\t') ++n;
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(line, line + n, std::strlen(line + n) + 1);
}

float readFloatField(const char* line, std::size_t& pos) {
    const std::size_t length = std::strlen(line);
    if (pos > length) pos = length;
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    if (line[pos] == '/') {
        ++pos;
        if (line[pos] == '/') return 0.0f;
    }
    char text[64] = {};
    std::size_t n = 0;
    while (line[pos] != '\0' && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\n' && line[pos] != '/') {
        if (n < sizeof text - 1) text[n++] = line[pos];
        ++pos;
    }
    // from_chars reads the same on every system ("nan" and "inf" included) and
    // in any locale; like atof, a word that is no number is 0, and a number
    // beyond a float's range is infinite (one too small for it, 0).
    const char* begin = text[0] == '+' ? text + 1 : text;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, text + n, value);
    if (error == std::errc::result_out_of_range) {
        const char* exponent = std::strpbrk(begin, "eE");
        if (exponent != nullptr && exponent < end && exponent[1] == '-') return 0.0f;
        return begin[0] == '-' ? -HUGE_VALF : HUGE_VALF;
    }
    return error == std::errc() ? static_cast<float>(value) : 0.0f;
}

void readPathField(const char* line, std::size_t& pos, char* out, std::size_t outSize) {
    const std::size_t length = std::strlen(line);
    if (pos > length) pos = length;
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    std::size_t n = 0;
    while (line[pos] != '\0' && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\n') {
        if (n + 1 < outSize && line[pos] != '\r') out[n++] = line[pos];
        ++pos;
    }
    if (outSize > 0) out[n < outSize ? n : outSize - 1] = '\0';
}

void readNameField(const char* line, std::size_t& pos, char* out, std::size_t outSize) {
    if (outSize == 0) return;
    std::memset(out, 0, outSize);
    const std::size_t length = std::strlen(line);
    if (pos > length) pos = length;
    while (line[pos] == ' ') ++pos;
    std::size_t n = 0;
    while (line[pos] != '\0' && line[pos] != ' ') {
        if (n + 1 < outSize) out[n++] = line[pos];
        ++pos;
    }
    // A line break (and the carriage return of a DOS line end) is not part of the name.
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = '\0';
    if (line[pos] == ' ') ++pos;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The text must be longer than the suffix: "a.tga" ends with ".tga", ".tga" alone does not.
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace textfields
