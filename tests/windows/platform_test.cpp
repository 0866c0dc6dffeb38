// The Windows side of the platform layer keeps the promises the POSIX side
// keeps: whole writes, regular files only, one locked save at a time, unique
// screenshot names, watched folders, the user's folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/FolderWatcher.h"
#include "platform/IsolatedRun.h"
#include "platform/LockedFile.h"
#include "platform/RegularFiles.h"
#include "platform/ScreenshotFiles.h"
#include "platform/SystemFolders.h"
#include "platform/WholeFile.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own under the system's temporary folder. The process id and the
// test's name are both in the folder's name, so neither two runs at once nor two tests of one run
// share files.
class WindowsPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("moatlight-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process that had the same id would otherwise bring its files
        // into this test.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string at(const std::string& name) const { return (folder / name).string(); }
    // Reads in binary, so a "\r\n" in the file comes back as two characters and a test can compare
    // exact bytes.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    fs::path folder;
};

TEST_F(WindowsPlatform, WholeFileReplacesOrKeepsTheOldOne) {
    std::string why;
    ASSERT_TRUE(writeWholeFile(at("look.ini"), "first\n", why)) << why;
    ASSERT_TRUE(writeWholeFile(at("look.ini"), "second\r\n", why)) << why;
    EXPECT_EQ(contents(at("look.ini")), "second\r\n");  // bytes as given, no text-mode translation
    // A folder in the way fails with a reason and leaves no temporary file.
    fs::create_directory(folder / "taken");
    EXPECT_FALSE(writeWholeFile(at("taken"), "x", why));
    EXPECT_EQ(why, "it is a folder");
    // The parent folder does not exist, and the write has to fail rather than create it.
    EXPECT_FALSE(writeWholeFile(at("missing/look.ini"), "x", why));
    int left = 0;
    // Counts by the prefix of the temporary names, after two good writes and two failed ones;
    // neither kind may leave one behind.
    for (const auto& entry : fs::directory_iterator(folder)) left += entry.path().filename().string().starts_with(".moatlight-");
    EXPECT_EQ(left, 0);
    // Asking whether a file can be written must not leave that file behind, which the next line
    // checks.
    EXPECT_TRUE(canWriteFile(at("new.csv"), why, ".csv")) << why;
    EXPECT_FALSE(fs::exists(folder / "new.csv"));
    EXPECT_FALSE(canWriteFile(at("taken"), why));
}

TEST_F(WindowsPlatform, OnlyRegularFilesAreRead) {
    std::string text, why;
    ASSERT_TRUE(writeWholeFile(at("camera.dat"), "1 2 3 4 5 6 7\n", why));
    ASSERT_TRUE(readRegularFile(at("camera.dat"), 1024, text, why)) << why;
    EXPECT_EQ(text, "1 2 3 4 5 6 7\n");
    // The file holds 14 bytes, so a limit of 4 refuses it with a reason instead of handing back
    // the first 4.
    EXPECT_FALSE(readRegularFile(at("camera.dat"), 4, text, why));
    EXPECT_EQ(why, "larger than 4 bytes");
    EXPECT_EQ(regularFileProblem(folder.string()), "not a regular file");
    EXPECT_EQ(regularFileProblem(at("none")), "no such file");
    // NUL is a device name on Windows: it can be opened like a file, yet must be refused as one.
    EXPECT_EQ(regularFileProblem("NUL"), "not a regular file");
    EXPECT_TRUE(pathExists(at("camera.dat")));
    EXPECT_FALSE(pathExists(at("none")));
}

TEST_F(WindowsPlatform, AFileVersionChangesWithItsContent) {
    std::string why;
    ASSERT_TRUE(writeWholeFile(at("a.mips"), "12345678", why));
    const int fd = openRegularFile(at("a.mips"), why);
    ASSERT_GE(fd, 0) << why;
    FileVersion before, after;
    ASSERT_TRUE(fileVersionOf(fd, before));
    EXPECT_EQ(before.size, 8u);
    char middle[3] = {};
    // Two bytes from offset 3 of "12345678" are "45". The array's third element stays zero and
    // ends the string for the comparison.
    ASSERT_TRUE(readFileAt(fd, middle, 2, 3));
    EXPECT_EQ(std::string(middle), "45");
    EXPECT_FALSE(readFileAt(fd, middle, 2, 7));  // one byte short
    closeFile(fd);
    // The new content is 10 bytes against 8, so the two versions differ in size even if both
    // writes fall within one tick of the file's clock.
    ASSERT_TRUE(writeWholeFile(at("a.mips"), "1234567890", why));
    const int again = openRegularFile(at("a.mips"), why);
    ASSERT_TRUE(fileVersionOf(again, after));
    closeFile(again);
    EXPECT_NE(before, after);
}

// Two threads each read the whole file and append at the length they read. If the lock did not
// span both steps, both could read the same length, say 10 bytes, and write at offset 10, and one
// line would be lost. With it, 2 * 30 = 60 lines remain, 30 from each writer.
TEST_F(WindowsPlatform, LockedAppendsFromTwoWritersAllLand) {
    const std::string path = at("camera.dat");
    constexpr int EACH = 30;
    const auto writer = [&](char tag) {
        for (int i = 0; i < EACH; ++i) {
            // Made anew in each round, so the lock is let go at the end of the round and the other
            // writer gets its turn.
            LockedFile file(path);
            ASSERT_TRUE(file.held()) << file.problem();
            std::string text, why;
            ASSERT_TRUE(file.readAll(text, 1 << 20, why)) << why;
            Sleep(2);  // the demo numbers the line between the read and the write
            ASSERT_TRUE(file.appendInPlace(text.size(), std::string(1, tag) + "\n", why)) << why;
        }
    };
    std::thread first(writer, 'a'), second(writer, 'b');
    first.join();
    second.join();
    const std::string all = contents(path);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 2 * EACH);
    EXPECT_EQ(std::count(all.begin(), all.end(), 'a'), EACH);
    fs::create_directory(folder / "dir");
    LockedFile onFolder(at("dir"));
    EXPECT_FALSE(onFolder.held());
}

TEST_F(WindowsPlatform, ScreenshotNamesAreNeverTakenTwice) {
    std::string why;
    // One fixed time for both calls makes them want the same name, which forces the second to take
    // the "-2" suffix.
    const std::time_t when = 1798700000;
    const std::string first = reserveScreenshotFile(at("shots"), when, why);
    const std::string second = reserveScreenshotFile(at("shots"), when, why);
    ASSERT_FALSE(first.empty()) << why;
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.ends_with("-2.png")) << second;
    EXPECT_TRUE(fs::exists(first));
}

TEST_F(WindowsPlatform, AWatchedFolderReportsSavesAndItsGoing) {
    fs::create_directory(folder / "CG");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.watch(at("CG")));
    std::string why;
    ASSERT_TRUE(writeWholeFile(at("CG/water.glfx"), "technique\n", why));
    // The whole write makes a temporary file, then renames it: the name arrives last.
    const std::string wanted = at("CG") + "/water.glfx";
    bool seen = false;
    // Notifications arrive some time after the write, so this polls for about 5 seconds at most
    // (500 tries, 10 ms apart) and looks through each batch for the name.
    for (int tries = 0; tries < 500 && !seen; ++tries) {
        const std::vector<std::string> saved = watcher.savedFiles();
        seen = std::find(saved.begin(), saved.end(), wanted) != saved.end();
        if (!seen) Sleep(10);
    }
    EXPECT_TRUE(seen);
    // Moved away (an editor's or a version control's swap of the folder).
    fs::rename(folder / "CG", folder / "CG-old");
    std::vector<FolderWatcher::FolderChange> changes;
    for (int tries = 0; tries < 500 && changes.empty(); ++tries) {
        // The list of saves is not needed here, but the call comes before takeFolderChanges in
        // each round, as it does after the folder returns.
        watcher.savedFiles();
        changes = watcher.takeFolderChanges();
        if (changes.empty()) Sleep(10);
    }
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].back);
    fs::create_directory(folder / "CG");
    // Unlike the folder's going, its return gets no retries: this single call has to be enough for
    // the change to be reported.
    watcher.savedFiles();
    const auto back = watcher.takeFolderChanges();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].back);
}

TEST(WindowsFolders, TheUsersFolderIsAppDataWhenAbsolute) {
    // Copied into a string before the variable is changed, since the pointer from getenv may not
    // outlast that. An unset variable is kept as "", and _putenv_s with an empty value removes it
    // again at the end.
    const std::string kept = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
    _putenv_s("APPDATA", "C:\\Users\\someone\\AppData\\Roaming");
    EXPECT_EQ(userDataHome(), "C:\\Users\\someone\\AppData\\Roaming");
    _putenv_s("APPDATA", "relative\\folder");
    EXPECT_EQ(userDataHome(), "");
    _putenv_s("APPDATA", kept.c_str());
    EXPECT_FALSE(programFolder().empty());
    EXPECT_TRUE(fs::exists(programFolder() + "\\windows_platform_tests.exe"));
}

bool answers(const std::string& argument) { return argument == "yes"; }
bool crashes(const std::string&) {
    // Raises the access violation's code, 0xC0000005, without touching bad memory; the test
    // expects that number in the outcome's description.
    RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    return true;
}
bool hangs(const std::string&) {
    Sleep(INFINITE);
    return true;
}
// A path as a user may have one: spaces, a quote, backslashes before it, letters beyond ASCII.
const std::string AWKWARD_PATH = "C:\\Users\\J\xc3\xb6rg\\my models\\\\\"odd\".x";
// The child is this same program and has the same constant, so it can compare the argument itself
// and report one yes or no.
bool receivesTheWholePath(const std::string& argument) { return argument == AWKWARD_PATH; }

TEST(WindowsTrials, TheChildIsTheProgramStartedAgain) {
    using Kind = IsolatedOutcome::Kind;
    using namespace std::chrono_literals;
    struct Case {
        const char* work;
        std::string argument;
        std::chrono::milliseconds limit;
        Kind kind;
        const char* described;
    };
    // The 30 s limits are only upper bounds; the hanging work alone is meant to reach its limit,
    // so it gets 500 ms. A name nobody registered ends as Failed, just like work that returns
    // false.
    const Case cases[] = {
        {"answer", "yes", 30s, Kind::Succeeded, "succeeded"},
        {"answer", "no", 30s, Kind::Failed, "failed"},
        {"path", AWKWARD_PATH, 30s, Kind::Succeeded, "succeeded"},
        {"crash", "", 30s, Kind::Crashed, "crashed (exception 0xC0000005)"},
        {"hang", "", 500ms, Kind::TimedOut, "did not finish in time and was stopped"},
        {"nobody registered this", "", 30s, Kind::Failed, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        IsolatedTrial trial(c.work, c.argument);
        const IsolatedOutcome outcome = trial.finish(c.limit);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.describe(), c.described);
    }
    // A function has no name a child could be started for.
    EXPECT_EQ(runIsolated([] { return true; }, 30s).kind, Kind::NotIsolated);
}

}  // namespace

int main(int argc, char** argv) {
    // Registration comes before runIsolatedWorkIfAsked because the child runs this main too and
    // must find the work by its name.
    registerIsolatedWork("answer", answers);
    registerIsolatedWork("path", receivesTheWholePath);
    registerIsolatedWork("crash", crashes);
    registerIsolatedWork("hang", hangs);
    // In a child this runs the work and leaves with its exit code before GoogleTest starts, so a
    // child never runs the tests itself. An ordinary start gets no value and goes on.
    if (const std::optional<int> childExit = runIsolatedWorkIfAsked(argc, argv)) return *childExit;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
