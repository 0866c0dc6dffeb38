// Where the demo finds its data and where it keeps what the user makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/DemoFolders.h"

namespace fs = std::filesystem;

namespace {

struct Folders {
    Folders() : root(fs::temp_directory_path() / ("moatlight-folders-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        for (const char* folder : {"work", "build/Data", "share/moatlight/Data", "named/Data", "home"})
            fs::create_directories(root / folder);
    }
    ~Folders() { fs::remove_all(root); }
    std::string at(const std::string& name) const { return (root / name).string(); }
    fs::path root;
};

}  // namespace

// The first folder that holds Data wins, in the order working folder, beside
// the program, installed; a named folder is the only one looked in.
TEST(DemoFolders, TheFirstFolderThatHoldsDataWins) {
    Folders f;
    struct Case {
        const char* what;
        std::string named;
        std::vector<std::string> candidates;
        std::string found;
        size_t lookedIn;
    } cases[] = {
        {"beside the program", "", {f.at("work"), f.at("build"), f.at("share/moatlight")}, f.at("build"), 2},
        {"installed", "", {f.at("work"), f.at("home"), f.at("share/moatlight")}, f.at("share/moatlight"), 3},
        {"the working folder first", "", {f.at("build"), f.at("share/moatlight")}, f.at("build"), 1},
        {"named", f.at("named"), {f.at("build")}, f.at("named"), 1},
        {"named without Data", f.at("work"), {f.at("build")}, "", 1},
        {"none", "", {f.at("work"), f.at("home")}, "", 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lookedIn;
        EXPECT_EQ(findDataFolder(c.named, c.candidates, lookedIn), c.found) << c.what;
        EXPECT_EQ(lookedIn.size(), c.lookedIn) << c.what;
    }
    // A folder that is there but cannot be looked into says why, not only
    // that it holds no Data (a loop of links fails for every user, root too).
    fs::create_directories(f.root / "looped");
    fs::create_symlink("Data", f.root / "looped/Data");
    std::vector<std::string> lookedIn;
    EXPECT_EQ(findDataFolder(f.at("looped"), {}, lookedIn), "");
    ASSERT_EQ(lookedIn.size(), 1u);
    EXPECT_EQ(lookedIn.front(), f.at("looped") + " (Too many levels of symbolic links)");
}

// A data folder the user may write keeps camera.dat and the screenshots in
// it. One that is not the user's (installed, or not writable) is never
// written into, even when the demo was started in it: Enter goes to the
// user's copy (made from the folder's flight), F12 to the working folder or,
// started in the data folder, to the user's own; without a user's folder
// (HOME not absolute) nothing is saved but the pictures where they can go.
TEST(DemoFolders, WhatTheUserMakesGoesWhereTheUserCanWrite) {
    Folders f;
    fs::create_directories(f.root / "ro/Data");
    fs::permissions(f.root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const bool readOnlyWorks = ::access(f.at("ro").c_str(), W_OK) != 0;  // root writes anyway
    const std::string own = f.at("home") + "/moatlight", copy = own + "/camera.dat";
    struct Case {
        const char* what;
        std::string data, started, home;
        bool installed;
        std::string saved, seed, screenshots, look;
    } cases[] = {
        {"the user's own, started elsewhere", f.at("build"), f.at("work"), f.at("home"), false, "camera.dat", "",
         "screenshots", "look.ini"},
        {"the user's own, no HOME", f.at("build"), f.at("work"), "", false, "camera.dat", "", "screenshots", "look.ini"},
        {"installed, started elsewhere", f.at("share/moatlight"), f.at("work"), f.at("home"), true, copy,
         f.at("share/moatlight") + "/camera.dat", f.at("work") + "/screenshots", own + "/look.ini"},
        {"installed, started in it", f.at("share/moatlight"), f.at("share/moatlight"), f.at("home"), true, copy,
         f.at("share/moatlight") + "/camera.dat", own + "/screenshots", own + "/look.ini"},
        {"installed, no HOME", f.at("share/moatlight"), f.at("work"), "", true, "", "", f.at("work") + "/screenshots",
         ""},
        {"installed, started in it, no HOME", f.at("share/moatlight"), f.at("share/moatlight"), "", true, "", "", "",
         ""},
    };
    for (const Case& c : cases) {
        const DemoFolders folders = foldersFor(c.data, c.started, c.home, c.installed);
        EXPECT_EQ(folders.viewpointsRead, "camera.dat") << c.what;  // no copy yet: the folder's own flight
        EXPECT_EQ(folders.viewpointsSaved, c.saved) << c.what;
        EXPECT_EQ(folders.viewpointsSeed, c.seed) << c.what;
        EXPECT_EQ(folders.screenshots, c.screenshots) << c.what;
        EXPECT_EQ(folders.lookSettings, c.look) << c.what;
        EXPECT_EQ(folders.userScreenshots, c.home.empty() ? "" : own + "/screenshots") << c.what;
    }
    if (readOnlyWorks) {
        const DemoFolders folders = foldersFor(f.at("ro"), f.at("ro"), f.at("home"), false);
        EXPECT_EQ(folders.viewpointsSaved, copy);
        EXPECT_EQ(folders.screenshots, own + "/screenshots");
    }
    fs::permissions(f.root / "ro", fs::perms::owner_all);

    EXPECT_EQ(foldersFor(f.at("build"), f.at("work"), f.at("home"), false).shown("camera.dat"),
              f.at("build") + "/camera.dat");
    EXPECT_EQ(foldersFor(f.at("work"), f.at("work"), f.at("home"), false).shown("camera.dat"), "camera.dat");
    EXPECT_EQ(foldersFor(f.at("share/moatlight"), f.at("work"), f.at("home"), true).shown(copy), copy);
    fs::create_directories(own);
    std::ofstream(copy) << "1 2 3 0 0 0 1\n";
    EXPECT_EQ(foldersFor(f.at("share/moatlight"), f.at("work"), f.at("home"), true).viewpointsRead, copy)
        << "the user's copy once it exists";
}

// A benchmark flies the demo's own flight, whatever Enter added: the
// generated one kept beside camera.dat, else the data folder's camera.dat
// (the installed one, never the user's copy).
TEST(DemoFolders, TheBenchmarksFlightIsTheDemosOwn) {
    Folders f;
    std::ofstream(f.at("build/camera.dat.generated")) << "1 2 3 0 0 0 1\n";
    const std::string own = f.at("home") + "/moatlight";
    fs::create_directories(own);
    std::ofstream(own + "/camera.dat") << "1 2 3 0 0 0 1\n";
    fs::create_directories(f.at("share/moatlight/camera.dat.generated"));  // not a file: not taken
    fs::create_directories(f.at("named/camera.dat.generated"));
    struct Case {
        const char* what;
        std::string data;
        bool installed;
        const char* flight;
    } cases[] = {
        {"the build folder, with the generated flight", f.at("build"), false, "camera.dat.generated"},
        {"a folder of the user's whose camera.dat.generated is no file", f.at("named"), false, "camera.dat"},
        {"a folder of the user's without it", f.at("work"), false, "camera.dat"},
        {"installed, the user's copy there", f.at("share/moatlight"), true, "camera.dat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(foldersFor(c.data, f.at("work"), f.at("home"), c.installed).ownFlight, c.flight) << c.what;
    }
}

// The user's folders come from an absolute XDG_DATA_HOME (XDG_CACHE_HOME for
// the cache), else an absolute HOME; a relative one would point inside the
// data folder the demo works in.
TEST(DemoFolders, OnlyAnAbsoluteHomeIsTheUsersFolder) {
    struct Case {
        const char *variable, *xdg, *home, *expected;
        std::string (*folder)();
    } cases[] = {
        {"XDG_DATA_HOME", "/x/data", "/home/u", "/x/data", userDataHome},
        {"XDG_DATA_HOME", nullptr, "/home/u", "/home/u/.local/share", userDataHome},
        {"XDG_DATA_HOME", "relative", "/home/u", "/home/u/.local/share", userDataHome},
        {"XDG_DATA_HOME", nullptr, "", "", userDataHome},
        {"XDG_DATA_HOME", nullptr, nullptr, "", userDataHome},
        {"XDG_DATA_HOME", nullptr, "home/u", "", userDataHome},
        {"XDG_DATA_HOME", "", ".", "", userDataHome},
        {"XDG_CACHE_HOME", "/x/cache", "/home/u", "/x/cache", userCacheHome},
        {"XDG_CACHE_HOME", nullptr, "/home/u", "/home/u/.cache", userCacheHome},
        {"XDG_CACHE_HOME", "cache", "/home/u", "/home/u/.cache", userCacheHome},
        {"XDG_CACHE_HOME", nullptr, "home/u", "", userCacheHome},
    };
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        const char* before = std::getenv(c.variable);
        const std::string saved = before ? before : "";
        c.xdg ? ::setenv(c.variable, c.xdg, 1) : ::unsetenv(c.variable);
        c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
        EXPECT_EQ(c.folder(), c.expected) << c.variable << "=" << (c.xdg ? c.xdg : "(unset)") << ", HOME="
                                          << (c.home ? c.home : "(unset)");
        before ? ::setenv(c.variable, saved.c_str(), 1) : ::unsetenv(c.variable);
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

// The sky's level files are made into the user's cache only for a data
// folder that is not the user's: an installed one, or one that cannot be
// written; the user's own keeps them beside the images, and without a cache
// folder there is nowhere to keep them.
TEST(DemoFolders, LevelFilesAreCachedOnlyForAFolderNotTheUsers) {
    Folders f;
    fs::create_directories(f.root / "ro/Data");
    fs::permissions(f.root / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const bool readOnlyWorks = ::access(f.at("ro").c_str(), W_OK) != 0;  // root writes anyway
    const std::string cache = f.at("cache"), levels = cache + "/moatlight/levels";
    struct Case {
        const char* what;
        std::string data;
        bool installed;
        std::string cacheHome, expected;
    } cases[] = {
        {"the user's own", f.at("build"), false, cache, ""},
        {"installed", f.at("share/moatlight"), true, cache, levels},
        {"installed, no cache folder", f.at("share/moatlight"), true, "", ""},
        {"not writable", f.at("ro"), false, cache, readOnlyWorks ? levels : ""},
    };
    for (const Case& c : cases) EXPECT_EQ(levelCacheFor(c.data, c.installed, c.cacheHome), c.expected) << c.what;
    fs::permissions(f.root / "ro", fs::perms::owner_all);
}
