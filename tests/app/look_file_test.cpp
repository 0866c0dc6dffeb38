// look.ini: what the control panel saves is read back as the same look, and
// every kind of bad line is refused with a message that names the file and
// the line, leaving its parameter as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/panel/LookFile.h"

namespace {

TEST(LookFile, WhatIsSavedIsReadBackAsTheSameLook) {
    LookSettings changed;
    changed.waveStrength = 2.5f;
    changed.waveScale = 0.3f;
    changed.glintSize = 1.7f;
    changed.exposure = 0.8f;
    changed.bloomStrength = 0.1f;  // not exact in binary: the text keeps every digit it needs
    const auto folder = std::filesystem::path(testing::TempDir()) / "look-file-round-trip" / "moatlight";
    // Removing the outer folder leaves two levels missing, so the write has to create both, and a
    // file from an earlier run cannot pass for this one.
    std::filesystem::remove_all(folder.parent_path());
    const std::string path = (folder / "look.ini").string();
    std::string why;
    ASSERT_TRUE(writeLookFile(path, changed, why)) << why;  // the user's folder is made first
    LookSettings read;
    std::vector<std::string> warnings;
    // The second argument is only the name that warnings use for the file; the first is the path
    // that is opened.
    readLookFile(path, "look.ini", read, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(read, changed);
}

TEST(LookFile, AMissingFileIsTheTunedLookWithoutAWord) {
    LookSettings read;
    std::vector<std::string> warnings;
    readLookFile(testing::TempDir() + "/no-such-look.ini", "look.ini", read, warnings);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(read, LookSettings{});
}

TEST(LookFile, BadLinesAreRefusedWithTheirReasonAndLeaveTheirParameter) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"exposure = 9", "Warning: look.ini line 2: exposure takes 0.25 to 4, not 9; exposure stays 1"},
        {"exposure = -1", "Warning: look.ini line 2: exposure takes 0.25 to 4, not -1; exposure stays 1"},
        {"exposure = bright", "Warning: look.ini line 2: 'bright' is not a number; exposure stays 1"},
        {"exposure = 1.5x", "Warning: look.ini line 2: '1.5x' is not a number; exposure stays 1"},
        {"exposure =", "Warning: look.ini line 2: '' is not a number; exposure stays 1"},
        {"exposure = nan", "Warning: look.ini line 2: 'nan' is not a number; exposure stays 1"},
        {"exposure = inf", "Warning: look.ini line 2: 'inf' is not a number; exposure stays 1"},
        {"exposure = 1e40", "Warning: look.ini line 2: '1e40' is not a number; exposure stays 1"},
        {"contrast = 2", "Warning: look.ini line 2: no look parameter is called 'contrast'; the line is left unused"},
        {"exposure 2", "Warning: look.ini line 2: 'exposure 2' is not 'key = value'; the line is left unused"},
        {"bloom_strength = 0.25",
         "Warning: look.ini line 2: bloom_strength is given twice; bloom_strength stays 0.75"},
        {"exposure = +", "Warning: look.ini line 2: '+' is not a number; exposure stays 1"},
        // The file's bytes are quoted printable: a terminal escape is shown, not sent.
        {"exposure = \x1b[2J", "Warning: look.ini line 2: '\\x1b[2J' is not a number; exposure stays 1"},
        {"\x1b]0;owned\x07 = 1",
         "Warning: look.ini line 2: no look parameter is called '\\x1b]0;owned\\x07'; the line is left unused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A good line before and after: only the bad one is refused.
        const std::string text = std::string("bloom_strength = 0.75\n") + c.line + "\nwave_scale = 2 # finer\n";
        LookSettings look;
        std::vector<std::string> warnings;
        parseLookSettings(text, "look.ini", look, warnings);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings.front(), c.message);
        EXPECT_EQ(look.exposure, 1.0f);
        EXPECT_EQ(look.bloomStrength, 0.75f);
        EXPECT_EQ(look.waveScale, 2.0f);
    }
}

// What an editor or a person may write is read as meant: a UTF-8 byte-order
// mark before the first key, a plus sign, CR LF line ends (on a blank line, a
// comment, and a last line without its LF).
TEST(LookFile, AByteOrderMarkAPlusAndCrLfAreReadAsMeant) {
    LookSettings look;
    std::vector<std::string> warnings;
    parseLookSettings("\xEF\xBB\xBF" "exposure = +2\r\n\r\n# tuned\r\nwave_scale = 1.5\r\nglint_size = 2\r", "look.ini",
                      look, warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(look.exposure, 2.0f);
    EXPECT_EQ(look.waveScale, 1.5f);
    EXPECT_EQ(look.glintSize, 2.0f);
}

// Each parameter takes its range, both ends included, and nothing beyond it;
// the panel's sliders share the ranges.
TEST(LookFile, EachParameterTakesItsRangeAndNoMore) {
    struct Case {
        const char* key;
        float lowest, highest;
        const char* range;
    } cases[] = {
        {.key = "wave_strength", .lowest = 0.0f, .highest = 4.0f, .range = "0 to 4"},
        {.key = "wave_scale", .lowest = 0.25f, .highest = 4.0f, .range = "0.25 to 4"},
        {.key = "glint_size", .lowest = 0.25f, .highest = 4.0f, .range = "0.25 to 4"},
        {.key = "exposure", .lowest = 0.25f, .highest = 4.0f, .range = "0.25 to 4"},
        {.key = "bloom_strength", .lowest = 0.0f, .highest = 2.0f, .range = "0 to 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        for (const float end : {c.lowest, c.highest}) {
            LookSettings look;
            std::vector<std::string> warnings;
            parseLookSettings(std::string(c.key) + " = " + std::to_string(end), "look.ini", look, warnings);
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
        for (const float beyond : {c.lowest - 0.01f, c.highest + 0.01f}) {
            LookSettings look;
            std::vector<std::string> warnings;
            parseLookSettings(std::string(c.key) + " = " + std::to_string(beyond), "look.ini", look, warnings);
            ASSERT_EQ(warnings.size(), 1u) << beyond;
            EXPECT_NE(warnings.front().find(std::string(c.key) + " takes " + c.range + ", not "), std::string::npos)
                << warnings.front();
            EXPECT_EQ(look, LookSettings{});
        }
    }
}

// The glint's lobe widens with its size and its power falls with the square:
// a lobe twice as wide at a quarter of the tuned 120.
TEST(LookFile, TheGlintsPowerFallsWithTheSquareOfItsSize) {
    EXPECT_FLOAT_EQ(glintPowerFor(1.0f), 120.0f);
    EXPECT_FLOAT_EQ(glintPowerFor(2.0f), 30.0f);
    EXPECT_FLOAT_EQ(glintPowerFor(0.5f), 480.0f);
}

// A file of garbage says so in a few lines, not one per line, and quotes
// no more than a short piece of each.
TEST(LookFile, WarningsAreCappedAndShort) {
    std::string text;
    for (int i = 0; i < 6000; ++i) text += std::string(200, 'z') + "\n";
    LookSettings look;
    std::vector<std::string> warnings;
    parseLookSettings(text, "look.ini", look, warnings);
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_EQ(warnings.back(), "Warning: look.ini: 5980 more lines refused; they are left unused");
    EXPECT_LT(warnings.front().size(), 200u);
}

TEST(LookFile, AFileThatIsNoFileIsNamedAndTheLookStaysTuned) {
    const std::string folder = testing::TempDir() + "/look-is-a-folder";
    std::filesystem::create_directories(folder);
    LookSettings read;
    std::vector<std::string> warnings;
    readLookFile(folder, "look.ini", read, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    // Only the start of the message is compared, which leaves the reason in the brackets free.
    // Unlike a missing file, a path that exists but cannot be read gives a warning.
    EXPECT_EQ(warnings.front().rfind("Warning: cannot read look.ini (", 0), 0u) << warnings.front();
    EXPECT_EQ(read, LookSettings{});
}

}  // namespace
