/*
 * Checks what a path names before opening it, and reports each failure as text: readRegularFile
 * starts with regularFileProblem, then compares the size with the limit before it reads a byte.
 */
#include "platform/RegularFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string regularFileProblem(const std::string& path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    // A missing file may also set ec, so it is told apart from other errors, which keep the
    // system's message.
    if (ec || !std::filesystem::exists(status))
        return ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    return {};
}

bool readRegularFile(const std::string& path, std::uintmax_t maxBytes, std::string& text, std::string& why) {
    why = regularFileProblem(path);
    if (!why.empty()) return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (size > maxBytes) {
        // Whole megabytes, rounded down: 16777216 bytes gives 16.
        why = "larger than " + std::to_string(maxBytes / (1024 * 1024)) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
