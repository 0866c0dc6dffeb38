// Level files: the mipmap chain the texture cache would make, written once and
// opened only for the image it was made from, read the same way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Image.h"
#include "TgaWriter.h"
#include "platform/ImageReader.h"
#include "platform/LevelFile.h"
#include "platform/MipChain.h"

namespace fs = std::filesystem;

namespace {

// Red grows with x, green with y, and blue steps through fifths, so neighbouring pixels differ and
// a wrong row, column or box average shows up in the comparison. At x = 3, y = 1 blue is (21 + 3)
// % 5 = 4, that is 0.8.
Image picture(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.at(x, y) = Color{static_cast<float>(x) / static_cast<float>(w),
                                   static_cast<float>(y) / static_cast<float>(h),
                                   static_cast<float>((x * 7 + y * 3) % 5) / 5.0f, 1};
    return image;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before anyone opens it again.
void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Overwrites four bytes in place, lowest byte first: 512 becomes 00 02 00 00. The string must
// already reach at + 4, as nothing is appended.
void putU32(std::string& bytes, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xffu);
}

// Gives a test its own folder with a 16 x 8 image and the level file made from it. The damage
// table also calls SetUp between its rows to get both files back whole.
class LevelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root);
        writeTga(image, picture(16, 8));
        std::string why;
        ASSERT_TRUE(writeLevelFile(image, READ_BUILD_MIPMAPS, why)) << why;
    }
    void TearDown() override { fs::remove_all(root); }

public:
    // Must stay declared before image and levels, whose initialisers use it. The members are
    // public because the damage functions reach them through a plain LevelFiles reference, which a
    // derived test class may not do with protected ones.
    fs::path root = fs::temp_directory_path() / ("moatlight-levels-" + std::to_string(::getpid()));
    std::string image = (root / "face.tga").string();
    std::string levels = (root / "face.mips").string();
};

}  // namespace

TEST_F(LevelFiles, HoldTheChainTheTextureCacheWouldMake) {
    EXPECT_EQ(levelFileFor(image), levels);
    ImageData decoded;
    // Decoded here with the flags SetUp used, then widened, because the level file holds four
    // bytes for a pixel whatever the image had.
    ASSERT_TRUE(readImage(image, READ_BUILD_MIPMAPS, decoded));
    widenToFourBytes(decoded);
    const std::vector<MipLevel> smaller = halvedLevels(decoded);
    ASSERT_EQ(smaller.size(), 4u);  // 8 x 4, 4 x 2, 2 x 1, 1 x 1

    LevelFile file;
    std::string why;
    ASSERT_EQ(file.open(levels, image, READ_BUILD_MIPMAPS, why), LevelFile::Opened::Yes) << why;
    // The full-size picture is level 0, so the file counts one more than the four halved levels.
    ASSERT_EQ(file.levelCount(), 5);
    EXPECT_EQ(file.width(0), 16);
    EXPECT_EQ(file.height(0), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(file.pixels(0), file.pixels(0) + 16 * 8 * 4), decoded.pixels);
    for (int level = 1; level < 5; ++level) {
        // The halved levels start below full size: level 1 of the file is smaller[0], 8 x 4.
        const MipLevel& expected = smaller[static_cast<size_t>(level - 1)];
        EXPECT_EQ(file.width(level), expected.width);
        EXPECT_EQ(file.height(level), expected.height);
        EXPECT_EQ(std::vector<std::uint8_t>(file.pixels(level), file.pixels(level) + expected.pixels.size()),
                  expected.pixels)
            << "level " << level;
    }
}

// A level file kept for an image names it by its path, whichever way the
// path is spelt, and only an image that can be read gets one.
TEST_F(LevelFiles, AreKeptOnlyForAnImageThatCanBeReadUnderOneNamePerPath) {
    const std::string cache = (root / "cache").string();
    // No folder named sub is ever made, so the two spellings have to agree without it being on the
    // disk.
    EXPECT_EQ(cachedLevelFileFor(cache, image), cachedLevelFileFor(cache, (root / "sub" / ".." / "." / "face.tga").string()));
    // The same file name in another folder must not share a level file.
    EXPECT_NE(cachedLevelFileFor(cache, image), cachedLevelFileFor(cache, (root / "other" / "face.tga").string()));

    ImageData decoded;
    ASSERT_TRUE(readImage(image, READ_BUILD_MIPMAPS, decoded));
    widenToFourBytes(decoded);
    const std::vector<MipLevel> smaller = halvedLevels(decoded);
    // The decoded picture and its levels are good ones from face.tga; the missing image file is
    // the sole reason to refuse.
    const std::string missing = (root / "gone.tga").string(), kept = cachedLevelFileFor(cache, missing);
    std::string why;
    EXPECT_FALSE(keepLevelFile(kept, missing, READ_BUILD_MIPMAPS, decoded, smaller, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(kept)) << "nothing kept for an image that cannot be read";
}

TEST_F(LevelFiles, AreLeftUnusedWhenDamagedOrMadeFromAnotherImage) {
    struct Case {
        const char* name;
        std::function<void(LevelFiles&)> damage;
        LevelFile::Opened opened;
        const char* why;
        // Rows that leave this out open the file with the flags it was written for.
        int flags = READ_BUILD_MIPMAPS;
    };
    using Bytes = std::function<void(std::string&)>;
    const auto edit = [](const std::string& path, const Bytes& change) {
        std::string bytes = readAll(path);
        change(bytes);
        writeAll(path, bytes);
    };
    // The change is captured by copy, since the returned function outlives this parameter; edit
    // lives until the test ends and can be held by reference.
    const auto levelsEdited = [&](Bytes change) { return [&, change](LevelFiles& t) { edit(t.levels, change); }; };
    const auto imageEdited = [&](Bytes change) { return [&, change](LevelFiles& t) { edit(t.image, change); }; };
    constexpr auto MISSING = LevelFile::Opened::Missing, UNUSABLE = LevelFile::Opened::Unusable;
    // Offset 12 holds the width, 16 before the edit, and offset 20 the level count, where 6 is one
    // more than a 16 x 8 picture has. The last row damages nothing and differs in its flags alone.
    const std::vector<Case> cases = {
        {"missing", [](LevelFiles& t) { fs::remove(t.levels); }, MISSING, "No such file or directory"},
        {"empty", levelsEdited([](std::string& b) { b.clear(); }), UNUSABLE, "not a level file"},
        {"a byte short", levelsEdited([](std::string& b) { b.pop_back(); }), UNUSABLE, "cut short"},
        {"a byte too many", levelsEdited([](std::string& b) { b.push_back('x'); }), UNUSABLE, "not a level file"},
        {"another kind of file", levelsEdited([](std::string& b) { b[0] = 'X'; }), UNUSABLE, "not a level file"},
        {"a side that is no power of two", levelsEdited([](std::string& b) { putU32(b, 12, 12); }), UNUSABLE,
         "not a level file"},
        {"a level too many", levelsEdited([](std::string& b) { putU32(b, 20, 6); }), UNUSABLE, "not a level file"},
        {"the image changed by one byte", imageEdited([](std::string& b) { b[b.size() / 2] ^= 1; }), UNUSABLE,
         "made from another"},
        {"the image missing", [](LevelFiles& t) { fs::remove(t.image); }, UNUSABLE, "its image cannot be read"},
        {"the image read with other flags", [](LevelFiles&) {}, UNUSABLE, "made for other read flags",
         READ_BUILD_MIPMAPS | READ_ORIGIN_UL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes both files anew, so the damage of the row before, even a removed image, does not
        // reach this one.
        SetUp();
        c.damage(*this);
        LevelFile file;
        std::string why;
        EXPECT_EQ(file.open(levels, image, c.flags, why), c.opened);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(file.levelCount(), 0);
    }
}

// The image is known by all of its bytes: a change in its first, middle or last
// block (the hash reads 64 kB at a time, eight bytes a step and the last few
// one by one), or of its size, leaves the level file unused. And each header
// field is checked against the file.
TEST_F(LevelFiles, AnyChangeOfTheImageOrTheHeaderIsSeen) {
    // Replaces SetUp's small picture, so the level file has to be written again to match.
    writeTga(image, picture(256, 128));  // two blocks and more, and a tail that is no multiple of 8
    std::string why;
    ASSERT_TRUE(writeLevelFile(image, READ_BUILD_MIPMAPS, why)) << why;
    const std::string original = readAll(image), originalLevels = readAll(levels);
    // Makes sure that byte 65536 exists and starts a second block; the next check makes sure that
    // a tail is left for the byte-by-byte step.
    ASSERT_GT(original.size(), 65536u + 8u);
    ASSERT_NE(original.size() % 8, 0u);
    using Bytes = std::function<void(std::string&)>;
    struct Change {
        const char* name;
        bool ofTheImage;  // else of the level file's header
        Bytes change;
    };
    // The header edits keep to plausible values. The true size is 256 x 128 with 9 levels. A
    // height of 64 still gives 9, as the longer side sets the count, so the file's length has to
    // give it away; a count of 8 is one short.
    const Change changes[] = {
        {"first byte", true, [](std::string& b) { b[0] ^= 1; }},
        {"last byte of the first block", true, [](std::string& b) { b[65535] ^= 1; }},
        {"first byte of the second block", true, [](std::string& b) { b[65536] ^= 1; }},
        {"middle", true, [](std::string& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x40); }},
        {"last byte", true, [](std::string& b) { b.back() ^= 1; }},
        {"a byte appended", true, [](std::string& b) { b.push_back('\0'); }},
        {"the last byte cut", true, [](std::string& b) { b.pop_back(); }},
        {"read flags", false, [](std::string& b) { putU32(b, 8, READ_BUILD_MIPMAPS | READ_ORIGIN_UL); }},
        {"width", false, [](std::string& b) { putU32(b, 12, 512); }},
        {"height", false, [](std::string& b) { putU32(b, 16, 64); }},
        {"level count", false, [](std::string& b) { putU32(b, 20, 8); }},
        {"image size", false, [](std::string& b) { b[24] ^= 1; }},
        {"image hash, first byte", false, [](std::string& b) { b[32] ^= 1; }},
        {"image hash, last byte", false, [](std::string& b) { b[39] = static_cast<char>(b[39] ^ 0x40); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const std::string& path = c.ofTheImage ? image : levels;
        std::string bytes = c.ofTheImage ? original : originalLevels;
        c.change(bytes);
        writeAll(path, bytes);
        LevelFile file;
        EXPECT_EQ(file.open(levels, image, READ_BUILD_MIPMAPS, why), LevelFile::Opened::Unusable);
        EXPECT_EQ(file.levelCount(), 0);
        // A header edit may be refused for several reasons, so the wording is checked for image
        // changes alone.
        if (c.ofTheImage) {
            EXPECT_NE(why.find("made from another"), std::string::npos) << why;
        }
        // Put back from memory, not by SetUp, which would write the 16 x 8 picture.
        writeAll(path, c.ofTheImage ? original : originalLevels);
    }
    // With the original bytes back the file opens again: the refusals came from the changes, not
    // from the files having been rewritten.
    LevelFile file;
    EXPECT_EQ(file.open(levels, image, READ_BUILD_MIPMAPS, why), LevelFile::Opened::Yes) << why;
}
