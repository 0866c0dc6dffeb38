/*
 * Claims a file name for a screenshot by creating the empty file at once, so that two saves within
 * the same second cannot get the same one. The caller receives the path of a closed, empty file to
 * fill; an empty path means failure, with the reason in why.
 */
#include "platform/ScreenshotFiles.h"

#include "platform/win32/WideText.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {
constexpr int MOST_SUFFIXES = 1000;  // screenshots within one second
}

std::string reserveScreenshotFile(const std::string& folder, std::time_t when, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(widen(folder)), error);
    if (error) {
        why = "cannot make the folder " + folder + " (" + error.message() + ")";
        return "";
    }
    std::tm local{};
    localtime_s(&local, &when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = folder + "/moatlight-" + stamp;
    // The first name has no number, the next ends in "-2", and the last one tried ends in "-1000".
    for (int n = 1; n <= MOST_SUFFIXES; ++n) {
        const std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        // CREATE_NEW: made here or not at all, never another's file taken over.
        const HANDLE made = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (made != INVALID_HANDLE_VALUE) {
            CloseHandle(made);
            return path;
        }
        // Only a taken name is worth another number.
        if (const DWORD code = GetLastError(); code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            why = "cannot create " + path + " (" + systemMessage(code) + ")";
            return "";
        }
    }
    why = "too many screenshots named " + stem + "*.png";
    return "";
}
