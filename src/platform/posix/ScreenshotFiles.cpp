/*
 * Names a screenshot after the local time and reserves the name by creating an empty file, so the
 * path returned already exists and is the caller's to fill. An empty result means failure, with
 * the reason in why.
 */
#include "platform/ScreenshotFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
constexpr int MOST_SUFFIXES = 1000;  // screenshots within one second
}

std::string reserveScreenshotFile(const std::string& folder, std::time_t when, std::string& why) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        why = "cannot make the folder " + folder + " (" + error.message() + ")";
        return "";
    }
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = folder + "/moatlight-" + stamp;
    for (int n = 1; n <= MOST_SUFFIXES; ++n) {
        const std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        // O_EXCL makes the test and the creation one step, so two programs cannot both get a name.
        // The second within a second moves on to the ending -2.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            why = "cannot create " + path + " (" + std::strerror(errno) + ")";
            return "";
        }
    }
    why = "too many screenshots named " + stem + "*.png";
    return "";
}
