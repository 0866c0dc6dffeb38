#include "platform/SystemFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

std::string programFolder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return program.empty() ? "" : program.parent_path().string();
}

std::string userDataHome() {
    // Only an absolute folder: a relative one would mean a place inside the
    // data folder the demo works in.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::string(home) + "/.local/share";
    return "";
}

std::string userCacheHome() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') return std::string(home) + "/.cache";
    return "";
}

bool folderIsWritable(const std::string& folder) { return ::access(folder.c_str(), W_OK) == 0; }

// A package's files are found by their path (the installed data folder).
std::string registeredInstallFolder() { return ""; }
