#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/ScreenshotFiles.h"

namespace fs = std::filesystem;

TEST(ScreenshotFiles, NamesByTimeAndNeverOverwrites) {
    const fs::path folder = fs::temp_directory_path() / ("moatlight-shots-" + std::to_string(::getpid())) / "screenshots";
    fs::remove_all(folder.parent_path());
    std::string why;
    const std::time_t when = 1700000000;
    const std::string first = reserveScreenshotFile(folder.string(), when, why);  // makes the folder too
    ASSERT_FALSE(first.empty()) << why;
    EXPECT_TRUE(std::regex_match(fs::path(first).filename().string(), std::regex(R"(moatlight-\d{8}-\d{6}\.png)")))
        << first;
    std::ofstream(first) << "an earlier picture";
    const std::string second = reserveScreenshotFile(folder.string(), when, why);
    const std::string third = reserveScreenshotFile(folder.string(), when, why);
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
    EXPECT_EQ(third, first.substr(0, first.size() - 4) + "-3.png");
    std::ifstream kept(first);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an earlier picture");
    fs::remove_all(folder.parent_path());
}

TEST(ScreenshotFiles, AFolderThatCannotBeMadeIsAReason) {
    std::string why;
    EXPECT_EQ(reserveScreenshotFile("/proc/no-such-place/screenshots", 0, why), "");
    EXPECT_NE(why.find("cannot make the folder"), std::string::npos) << why;
}
