#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/ScreenCapture.h"
#include "platform/ScreenshotFiles.h"

namespace fs = std::filesystem;

TEST(ScreenshotFiles, NamesByTimeAndNeverOverwrites) {
    const fs::path folder = fs::temp_directory_path() / ("moatlight-shots-" + std::to_string(::getpid())) / "screenshots";
    fs::remove_all(folder.parent_path());
    std::string why;
    // One fixed time for all three calls makes their names collide.
    const std::time_t when = 1700000000;
    const std::string first = reserveScreenshotFile(folder.string(), when, why);  // makes the folder too
    ASSERT_FALSE(first.empty()) << why;
    EXPECT_TRUE(std::regex_match(fs::path(first).filename().string(), std::regex(R"(moatlight-\d{8}-\d{6}\.png)")))
        << first;
    std::ofstream(first) << "an earlier picture";
    const std::string second = reserveScreenshotFile(folder.string(), when, why);
    // Nothing has been written to the second file, yet this call moves on to -3: reserving a name
    // is enough to take it.
    const std::string third = reserveScreenshotFile(folder.string(), when, why);
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
    EXPECT_EQ(third, first.substr(0, first.size() - 4) + "-3.png");
    std::ifstream kept(first);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "an earlier picture");
    fs::remove_all(folder.parent_path());
}

// The name is the local time's year, month, day, hours, minutes and seconds.
TEST(ScreenshotFiles, TheNameIsTheLocalTime) {
    const char* zone = std::getenv("TZ");
    // Copied because setenv may invalidate what getenv pointed to. After that, zone is only
    // compared with null, which tells an unset TZ from an empty one.
    const std::string savedZone = zone != nullptr ? zone : "";
    const fs::path folder = fs::temp_directory_path() / ("moatlight-stamp-" + std::to_string(::getpid()));
    struct Case {
        const char* zone;
        std::time_t when;
        const char* name;
    };
    // In this form of TZ a minus sign means ahead of UTC: 22:13:20 plus two hours is 00:13:20. The
    // second row has a one-digit month, day, hour, minute and second, each to be padded with a
    // zero.
    const Case cases[] = {
        {"UTC0", 1700000000, "moatlight-20231114-221320.png"},
        {"UTC0", 1041476705, "moatlight-20030102-030505.png"},
        {"XYZ-2", 1700000000, "moatlight-20231115-001320.png"},  // two hours east of UTC: the next day
    };
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        // Makes the C library take over the new TZ; without it the conversion could go on with the
        // zone of the row before.
        tzset();
        std::string why;
        const std::string path = reserveScreenshotFile(folder.string(), c.when, why);
        EXPECT_EQ(fs::path(path).filename().string(), c.name) << c.zone << " " << why;
    }
    if (zone != nullptr) setenv("TZ", savedZone.c_str(), 1); else unsetenv("TZ");
    tzset();
    fs::remove_all(folder);
}

TEST(ScreenshotFiles, AFolderThatCannotBeMadeIsAReason) {
    std::string why;
    EXPECT_EQ(reserveScreenshotFile("/proc/no-such-place/screenshots", 0, why), "");
    EXPECT_NE(why.find("cannot make the folder"), std::string::npos) << why;
}

// A frame of another size is fitted into the video's: scaled as a whole
// (its aspect kept) and centred, with black bars where it does not reach.
TEST(ScreenCapture, AFrameOfAnotherSizeIsScaledAndCentred) {
    // The smaller of the two side ratios sets the scale: 10 x 4 into 20 x 12 allows 2 and 3, so
    // the picture is 20 x 8, and the 4 rows left over are split into 2 above and 2 below.
    struct Case {
        int fromW, fromH, toW, toH;
        int left, top, width, height;  // where the picture lands
    } cases[] = {
        {4, 2, 8, 8, 0, 2, 8, 4},    // wider: bars above and below
        {2, 4, 8, 8, 2, 0, 4, 8},    // taller: bars left and right
        {16, 16, 8, 8, 0, 0, 8, 8},  // the same shape, smaller
        {10, 4, 20, 12, 0, 2, 20, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " into " + std::to_string(c.toW) + "x" +
                     std::to_string(c.toH));
        CapturedImage frame;
        frame.width = c.fromW;
        frame.height = c.fromH;
        for (int i = 0; i < c.fromW * c.fromH; ++i) frame.rgba.insert(frame.rgba.end(), {200, 100, 50, 255});
        const CapturedImage fitted = fitImage(frame, c.toW, c.toH);
        ASSERT_EQ(fitted.width, c.toW);
        ASSERT_EQ(fitted.height, c.toH);
        for (int y = 0; y < c.toH; ++y) {
            for (int x = 0; x < c.toW; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                const std::uint8_t* p = fitted.pixel(x, y);
                EXPECT_EQ(p[0], inside ? 200 : 0) << x << "," << y;
                // The bars are opaque black, so alpha is 255 inside and outside the picture alike.
                EXPECT_EQ(p[3], 255) << x << "," << y;
            }
        }
    }
}

// A picture is written in the format its name asks for: JPEG for .jpg and
// .jpeg in any case, PNG for .png and for a name without an extension.
TEST(ScreenshotFiles, TheExtensionPicksTheFormat) {
    const auto folder = std::filesystem::temp_directory_path() / ("moatlight-formats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    CapturedImage image;
    image.width = image.height = 4;
    image.rgba.assign(4 * 4 * 4, 128);
    struct Case {
        const char* name;
        const char* signature;  // the format's first bytes
    } cases[] = {
        {.name = "shot.png", .signature = "\x89PNG"}, {.name = "shot", .signature = "\x89PNG"},
        {.name = "shot.jpg", .signature = "\xFF\xD8\xFF"}, {.name = "shot.jpeg", .signature = "\xFF\xD8\xFF"},
        {.name = "shot.JPEG", .signature = "\xFF\xD8\xFF"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        std::string why;
        ASSERT_TRUE(writePictureFile(image, path, why)) << c.name << ": " << why;
        std::ifstream in(path, std::ios::binary);
        std::string start(std::strlen(c.signature), '\0');
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_EQ(start, c.signature) << c.name;
    }
    std::filesystem::remove_all(folder);
}
