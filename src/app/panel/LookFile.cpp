/*
 * Turns the table of look parameters into "key = value" text and back, and moves that text to and
 * from disk. Reading passes over a path with nothing there, loads the file within its size limit
 * and hands it to the parser, which sets a parameter only once its line has passed every check.
 * Saving formats the whole table first and hands over the finished text in one call. Both
 * directions use the same table and number form, so a saved value within its range reads back
 * unchanged.
 */
#include "app/panel/LookFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "platform/PathUtil.h"
#include "platform/RegularFiles.h"
#include "platform/WholeFile.h"

namespace {

// The carriage return counts as blank because getline cuts at the newline only, which leaves one
// at the end of each line that has Windows line ends.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Without a precision, to_chars writes the fewest digits that still read back as the same float,
// whatever the locale: 0.1f becomes "0.1".
std::string shortest(float value) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

// The most warnings one file gives: a file of garbage says so in a few lines.
constexpr std::size_t MAX_LOOK_WARNINGS = 20;
// The longest piece of a line a warning quotes.
constexpr std::size_t MAX_QUOTED = 60;

// A piece of the file as a warning may show it: bytes that are not printable
// ASCII (terminal escapes among them) as \xNN, and no longer than MAX_QUOTED.
std::string quoted(const std::string& text) {
    std::string shown;
    // The cut counts bytes before escaping, so 60 unprintable bytes still grow to 240 characters.
    for (const char c : text.substr(0, MAX_QUOTED)) {
        // A plain char may be negative, and would then print as more than two hex digits and
        // overrun the four-character escape.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return text.size() > MAX_QUOTED ? shown + "..." : shown;
}

// The match is exact, case included. The parser compares the returned addresses to spot a key
// given twice, so the table must stay in place between calls.
const LookParameter* parameterNamed(const std::string& key) {
    for (const LookParameter& parameter : lookParameters()) {
        if (key == parameter.key) return &parameter;
    }
    return nullptr;
}

// The value of one line, or a reason it is refused.
bool readValue(const std::string& text, const LookParameter& parameter, float& value, std::string& why) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;  // "+2" is 2, as a person writes it
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The stop test refuses trailing characters, as in "2x". from_chars also accepts "inf" and
    // "nan", and a NaN would slip through the range test below, since both its comparisons are
    // false.
    if (begin == end || error != std::errc() || stop != end || !std::isfinite(value)) {
        why = "'" + quoted(text) + "' is not a number";
        return false;
    }
    if (value < parameter.lowest || value > parameter.highest) {
        why = std::string(parameter.key) + " takes " + shortest(parameter.lowest) + " to " +
              shortest(parameter.highest) + ", not " + quoted(text);
        return false;
    }
    return true;
}

}  // namespace

void parseLookSettings(const std::string& text, const std::string& shownName, LookSettings& look,
                       std::vector<std::string>& warnings) {
    // A byte-order mark (an editor's UTF-8) is no part of the first key.
    constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(BYTE_ORDER_MARK) ? text.substr(BYTE_ORDER_MARK.size()) : text);
    std::string line;
    std::vector<const LookParameter*> seen;
    std::size_t refused = 0;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The comment goes before the line is split, so a value can't contain "#". Without one,
        // find gives npos and substr keeps the whole line.
        const std::string content = trimmed(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        // A refused line says what stays: its parameter's value, or nothing at all.
        const auto refuse = [&](const std::string& why, const LookParameter* kept = nullptr) {
            // Counting goes on past the limit for the closing summary: 25 refused lines give 20
            // warnings and "5 more lines refused".
            if (++refused > MAX_LOOK_WARNINGS) return;
            const std::string stays = kept != nullptr
                                          ? std::string(kept->key) + " stays " + shortest(look.*kept->field)
                                          : "the line is left unused";
            warnings.push_back("Warning: " + shownName + " line " + std::to_string(number) + ": " + why + "; " + stays);
        };
        const auto equals = content.find('=');
        if (equals == std::string::npos) {
            refuse("'" + quoted(content) + "' is not 'key = value'");
            continue;
        }
        const std::string key = trimmed(content.substr(0, equals));
        const LookParameter* parameter = parameterNamed(key);
        if (parameter == nullptr) {
            refuse("no look parameter is called '" + quoted(key) + "'");
            continue;
        }
        if (std::find(seen.begin(), seen.end(), parameter) != seen.end()) {
            refuse(key + " is given twice", parameter);
            continue;
        }
        // Noted before the value is read, so the first line for a key uses it up even when its
        // value is refused; a later, valid line is then still a duplicate.
        seen.push_back(parameter);
        float value = 0.0f;
        std::string why;
        if (!readValue(trimmed(content.substr(equals + 1)), *parameter, value, why)) {
            refuse(why, parameter);
            continue;
        }
        look.*parameter->field = value;
    }
    if (refused > MAX_LOOK_WARNINGS) {
        warnings.push_back("Warning: " + shownName + ": " + std::to_string(refused - MAX_LOOK_WARNINGS) +
                           " more lines refused; they are left unused");
    }
}

std::string formatLookSettings(const LookSettings& look) {
    std::string text = "# moatlight's look, saved from the control panel (Tab); read at start\n";
    for (const LookParameter& parameter : lookParameters()) {
        text += std::string(parameter.key) + " = " + shortest(look.*parameter.field) + "\n";
    }
    return text;
}

void readLookFile(const std::string& path, const std::string& shownName, LookSettings& look,
                  std::vector<std::string>& warnings) {
    std::error_code ec;
    // symlink_status does not follow a link, so one whose target is gone still counts as present
    // and goes on to the read.
    if (!std::filesystem::exists(std::filesystem::symlink_status(pathFromText(path), ec))) return;
    std::string text, why;
    if (!readRegularFile(path, MAX_LOOK_FILE_BYTES, text, why)) {
        warnings.push_back("Warning: cannot read " + shownName + " (" + why + "); the look stays as tuned");
        return;
    }
    parseLookSettings(text, shownName, look, warnings);
}

bool writeLookFile(const std::string& path, const LookSettings& look, std::string& why) {
    std::error_code ec;
    const auto folder = pathFromText(path).parent_path();
    // A bare file name has no parent folder to make. ec is not looked at: success and why come
    // from the write alone.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return writeWholeFile(path, formatLookSettings(look), why);
}
