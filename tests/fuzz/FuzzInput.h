#pragma once

// The readers under test open files by name: each input is written to a file
// of the right name in a private folder, which the target then hands to the
// reader as the demo would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzinput {

inline const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("moatlight-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

inline std::string write(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = folder() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

}  // namespace fuzzinput
