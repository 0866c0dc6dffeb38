/*
 * Small text helpers for paths, which work on the string alone and do not look at the disk.
 */
#include "platform/PathUtil.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

std::string toNativePath(const std::string& path) {
    std::string native = path;
#ifndef _WIN32
    std::replace(native.begin(), native.end(), '\\', '/');
#endif
    return native;
}

std::string lowercaseExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char above 127 can be.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string folderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }
