// Where the demo finds its data and where it keeps what the user makes.
#include <gtest/gtest.h>

#include <unistd.h>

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
}

// A data folder the user may write keeps camera.dat and the screenshots in it;
// an installed one sends Enter to the user's copy (made from the installed
// flight) and F12 to the working folder.
TEST(DemoFolders, WhatTheUserMakesGoesWhereTheUserCanWrite) {
    Folders f;
    const DemoFolders own = foldersFor(f.at("build"), f.at("work"), f.at("home"), false);
    EXPECT_EQ(own.viewpointsRead, "camera.dat");
    EXPECT_EQ(own.viewpointsSaved, "camera.dat");
    EXPECT_EQ(own.viewpointsSeed, "");
    EXPECT_EQ(own.screenshots, "screenshots");
    EXPECT_EQ(own.shown("camera.dat"), f.at("build") + "/camera.dat");
    EXPECT_EQ(foldersFor(f.at("work"), f.at("work"), f.at("home"), false).shown("camera.dat"), "camera.dat");
    // Started in the data folder, even an installed one: everything where it always was.
    EXPECT_EQ(foldersFor(f.at("share/moatlight"), f.at("share/moatlight"), f.at("home"), true).viewpointsSaved,
              "camera.dat");

    const std::string copy = f.at("home") + "/moatlight/camera.dat";
    DemoFolders installed = foldersFor(f.at("share/moatlight"), f.at("work"), f.at("home"), true);
    EXPECT_EQ(installed.viewpointsRead, "camera.dat");  // no copy yet: the installed flight
    EXPECT_EQ(installed.viewpointsSaved, copy);
    EXPECT_EQ(installed.viewpointsSeed, f.at("share/moatlight") + "/camera.dat");
    EXPECT_EQ(installed.screenshots, f.at("work") + "/screenshots");
    EXPECT_EQ(installed.shown(copy), copy);
    fs::create_directories(fs::path(copy).parent_path());
    std::ofstream(copy) << "1 2 3 0 0 0 1\n";
    installed = foldersFor(f.at("share/moatlight"), f.at("work"), f.at("home"), true);
    EXPECT_EQ(installed.viewpointsRead, copy);  // the user's copy once it exists
}
