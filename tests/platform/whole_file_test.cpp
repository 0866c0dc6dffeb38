// Files written whole or not at all: a failed write keeps the file that was
// there and leaves nothing partial beside it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/WholeFile.h"

namespace fs = std::filesystem;

namespace {

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Folder {
    Folder() : path(fs::temp_directory_path() / ("moatlight-whole-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(path), {})); }
    fs::path path;
};

}  // namespace

TEST(WholeFile, WritesAndReplacesWhole) {
    Folder folder;
    const fs::path file = folder.path / "run.csv";
    std::string why;
    ASSERT_TRUE(writeWholeFile(file.string(), "first\n", why)) << why;
    ASSERT_TRUE(writeWholeFile(file.string(), "second, longer\n", why)) << why;
    EXPECT_EQ(contents(file), "second, longer\n");
    EXPECT_EQ(folder.entries(), 1u);  // no temporary file left beside it
    const auto permissions = fs::status(file).permissions();
    EXPECT_NE(permissions & fs::perms::others_read, fs::perms::none);  // not mkstemp's 0600
}

// A write that fails part of the way (the process may write at most 1,000
// bytes a file here) keeps the earlier file and leaves no part of the new one.
TEST(WholeFile, AFailedWriteKeepsTheFileThatWasThere) {
    Folder folder;
    const fs::path file = folder.path / "shot.png";
    std::string why;
    ASSERT_TRUE(writeWholeFile(file.string(), "the earlier picture", why)) << why;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = writeWholeFile(file.string(), std::string(5000, 'x'), why);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(why, "File too large");
    EXPECT_EQ(contents(file), "the earlier picture");
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(WholeFile, DevicesAndMissingFoldersSayWhy) {
    std::string why;
    EXPECT_FALSE(writeWholeFile("/dev/full", "bytes", why));
    EXPECT_EQ(why, "No space left on device");
    EXPECT_TRUE(writeWholeFile("/dev/null", "bytes", why)) << why;  // written into, not replaced
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(writeWholeFile("/no-such-folder/run.csv", "bytes", why));
    EXPECT_EQ(why, "No such file or directory");

    EXPECT_TRUE(canWriteFile("/dev/null", why));
    EXPECT_FALSE(canWriteFile("/no-such-folder/run.csv", why));
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(canWriteFile(fs::temp_directory_path().string(), why));
    EXPECT_EQ(why, "it is a folder");
}
