#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/FolderWatcher.h"

namespace fs = std::filesystem;

namespace {

void save(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// savedFiles after the kernel has had time to queue the events.
std::vector<std::string> settledSaves(FolderWatcher& watcher) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return watcher.savedFiles();
}

bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// An effect folder replaced by a copy (moved away, copied back under its
// name): the move is told, the new folder and the one inside it are watched by
// the name, their files count as saved, and a later save in the new one is seen.
TEST(FolderWatcher, AFolderReplacedByACopyIsFollowedByItsName) {
    const fs::path root = fs::temp_directory_path() / ("watcher-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path effects = root / "CG";
    fs::create_directories(effects / "include");
    save(effects / "bloom.glfx", "one");
    save(effects / "include" / "light.glsl", "one");
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.watch(effects.string()));
    ASSERT_TRUE(watcher.watch((effects / "include").string()));

    save(effects / "bloom.glfx", "two");
    EXPECT_EQ(settledSaves(watcher), std::vector<std::string>{(effects / "bloom.glfx").string()});

    fs::rename(effects, root / "CG.old");
    EXPECT_TRUE(settledSaves(watcher).empty());
    const auto gone = watcher.takeFolderChanges();
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].folder, effects.string());
    EXPECT_FALSE(gone[0].back);
    EXPECT_EQ(gone[1].folder, (effects / "include").string());  // moved with it, without an event of its own
    EXPECT_FALSE(gone[1].back);
    save(root / "CG.old" / "bloom.glfx", "not watched any more");

    fs::copy(root / "CG.old", effects, fs::copy_options::recursive);
    const std::vector<std::string> back = settledSaves(watcher);
    EXPECT_TRUE(holds(back, (effects / "bloom.glfx").string()));
    EXPECT_TRUE(holds(back, (effects / "include" / "light.glsl").string()));
    EXPECT_FALSE(holds(back, (root / "CG.old" / "bloom.glfx").string()));
    const auto returned = watcher.takeFolderChanges();
    ASSERT_EQ(returned.size(), 2u);
    EXPECT_TRUE(returned[0].back && returned[1].back);

    save(effects / "include" / "light.glsl", "three");
    EXPECT_EQ(settledSaves(watcher), std::vector<std::string>{(effects / "include" / "light.glsl").string()});
    fs::remove_all(root);
}
