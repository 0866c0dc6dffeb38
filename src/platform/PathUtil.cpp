/*
 * Moves text between UTF-8 strings and filesystem paths; the extension and folder helpers go in
 * through pathFromText and out through textOf.
 */
#include "platform/PathUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string toNativePath(const std::string& path) {
    std::string native = path;
#ifndef _WIN32
    // Elsewhere than on Windows a backslash is an ordinary character in a name, not a separator.
    std::replace(native.begin(), native.end(), '\\', '/');
#endif
    return native;
}

std::string lowercaseExtension(const std::string& path) {
    std::string extension = textOf(pathFromText(path).extension());
    // tolower takes unsigned char values; a negative char would be undefined behaviour.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string folderOf(const std::string& path) { return textOf(pathFromText(path).parent_path()); }

std::filesystem::path pathFromText(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string textOf(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}
