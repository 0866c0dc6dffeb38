// Files written whole or not at all: a failed write keeps the file that was
// there and leaves nothing partial beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/RegularFiles.h"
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

// A file written over keeps its permissions and, where the writer may give it
// away, its owner; a link is followed (the file it names is replaced, the link
// stays).
TEST(WholeFile, AReplacedFileKeepsItsModeOwnerAndLink) {
    Folder folder;
    std::string why;
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
        const fs::path file = folder.path / "kept.csv";
        ASSERT_TRUE(writeWholeFile(file.string(), "first", why)) << why;
        fs::permissions(file, mode);
        ASSERT_TRUE(writeWholeFile(file.string(), "second", why)) << why;
        EXPECT_EQ(fs::status(file).permissions(), mode) << std::oct << static_cast<int>(mode);
        EXPECT_EQ(contents(file), "second");
    }
    const fs::path target = folder.path / "target.png", link = folder.path / "link.png";
    ASSERT_TRUE(writeWholeFile(target.string(), "old picture", why)) << why;
    fs::create_symlink(target.filename(), link);
    ASSERT_TRUE(writeWholeFile(link.string(), "new picture", why)) << why;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(target), "new picture");
    EXPECT_EQ(folder.entries(), 3u);  // kept.csv, the target and the link: no temporary file
    if (::geteuid() == 0) {
        const fs::path owned = folder.path / "owned.csv";
        ASSERT_TRUE(writeWholeFile(owned.string(), "theirs", why)) << why;
        ASSERT_EQ(::chown(owned.c_str(), 4321, 4322), 0);
        ASSERT_TRUE(writeWholeFile(owned.string(), "still theirs", why)) << why;
        struct stat status {};
        ASSERT_EQ(::stat(owned.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 4321u);
        EXPECT_EQ(status.st_gid, 4322u);
    }
}

// A FIFO is written into as it is, never replaced by a file, and never
// waited for: without a reader, or with one that takes nothing, the write
// fails with why instead of holding the demo.
TEST(WholeFile, AFifoIsWrittenInPlaceAndNeverWaitedFor) {
    Folder folder;
    const fs::path fifo = folder.path / "stream.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string why;
    // A write that waits would hang the test: the alarm ends it in seconds.
    ::alarm(5);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(writeWholeFile(fifo.string(), "rows\n", why));
    ::alarm(0);
    EXPECT_EQ(why, "no program reads it");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(writeWholeFile(fifo.string(), "rows\n", why)) << why;
    char received[16] = {};
    EXPECT_EQ(::read(reader, received, sizeof received), 5);
    EXPECT_EQ(std::string(received), "rows\n");
    // A reader that takes nothing: more than the pipe holds is given up on.
    EXPECT_FALSE(writeWholeFile(fifo.string(), std::string(4 << 20, 'x'), why));
    EXPECT_EQ(why, "its reader took nothing for 5 s");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(folder.entries(), 1u);
}

// A link to a file not there yet (relative, and through a second link) names
// the file to make: the check passes, the write makes it, the links stay.
TEST(WholeFile, ALinkToAFileNotThereYetMakesThatFile) {
    Folder folder;
    fs::create_directories(folder.path / "runs");
    fs::create_symlink("runs/latest.csv", folder.path / "latest.csv");
    fs::create_symlink("latest.csv", folder.path / "shortcut.csv");
    std::string why;
    for (const char* name : {"latest.csv", "shortcut.csv"}) {
        SCOPED_TRACE(name);
        fs::remove(folder.path / "runs/latest.csv");
        const std::string path = (folder.path / name).string();
        EXPECT_EQ(followedLinks(path), (folder.path / "runs/latest.csv").string());
        EXPECT_TRUE(canWriteFile(path, why)) << why;
        EXPECT_TRUE(writeWholeFile(path, "rows\n", why)) << why;
        EXPECT_EQ(contents(folder.path / "runs/latest.csv"), "rows\n");
        EXPECT_TRUE(fs::is_symlink(folder.path / name));
    }
}

// The check before a run makes what the writer will make: a name longer than
// the file system takes fails it, and so does the folder of an existing file
// that cannot take the temporary file (when permissions can forbid it here).
TEST(WholeFile, TheCheckFailsWhatTheWriteWouldFail) {
    Folder folder;
    std::string why;
    EXPECT_FALSE(canWriteFile((folder.path / (std::string(300, 'n') + ".csv")).string(), why));
    EXPECT_EQ(why, "File name too long");
    EXPECT_TRUE(canWriteFile((folder.path / "fine.csv").string(), why)) << why;
    EXPECT_EQ(folder.entries(), 0u);  // the probes leave nothing behind
    if (::geteuid() != 0) {
        const fs::path shut = folder.path / "shut";
        fs::create_directories(shut);
        std::ofstream(shut / "kept.csv") << "kept";
        fs::permissions(shut, fs::perms(0500));
        EXPECT_FALSE(canWriteFile((shut / "kept.csv").string(), why));
        EXPECT_EQ(why, "Permission denied");
        fs::permissions(shut, fs::perms(0700));
    }
}

// A regular file is read whole only when it reads as long as its size says:
// one that gives more (it grew while it was read) or fewer bytes (it shrank)
// is being written by someone, and is refused. The kernel's own files do
// both every time: /proc's say 0 bytes and give more, /sys's say a page and
// give a line.
TEST(RegularFiles, AFileThatReadsOtherThanItsSizeIsRefused) {
    Folder folder;
    const std::string plain = (folder.path / "plain.txt").string();
    std::ofstream(plain) << "exposure = 2\n";
    struct Case {
        std::string path;
        bool whole;
        const char* why;
    } cases[] = {
        {.path = plain, .whole = true, .why = ""},
        {.path = "/proc/self/stat", .whole = false, .why = "it changed while it was read"},
        {.path = "/sys/devices/system/cpu/online", .whole = false, .why = "it changed while it was read"},
    };
    // The limit is the largest size read: a file of exactly that many bytes is read, one more is refused.
    std::string limited, limitWhy;
    EXPECT_TRUE(readRegularFile(plain, 13, limited, limitWhy)) << limitWhy;
    EXPECT_FALSE(readRegularFile(plain, 12, limited, limitWhy));
    EXPECT_EQ(limitWhy, "larger than 12 bytes");
    for (const Case& c : cases) {
        if (!fs::exists(c.path)) continue;  // a system without /sys
        std::string text = "left over", why;
        EXPECT_EQ(readRegularFile(c.path, 1 << 20, text, why), c.whole) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
        EXPECT_EQ(text, c.whole ? "exposure = 2\n" : "") << c.path;
    }
}
