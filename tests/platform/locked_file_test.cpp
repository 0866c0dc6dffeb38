// A viewpoint appended in place (where its folder takes no new file) is on
// the disk before the append counts, and a sync that fails cuts the file back.
// The test program's own fsync stands in for the system's, counting the calls
// and failing one on request: the library's calls come here first.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/LockedFile.h"

namespace {

int syncs = 0;
int failingSync = 0;  // the errno the next sync fails with, or 0

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int fsync(int fd) {
    using Sync = int (*)(int);
    static const auto system = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    ++syncs;
    if (failingSync != 0) {
        errno = failingSync;
        failingSync = 0;
        return -1;
    }
    return system(fd);
}

TEST(LockedFile, AnAppendInPlaceIsSyncedAndCutBackWhenTheSyncFails) {
    const auto folder = std::filesystem::temp_directory_path() / ("moatlight-locked-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "camera.dat").string();
    std::ofstream(path) << "1 2 3 0 0 0 1\n";
    {
        LockedFile file(path);
        ASSERT_TRUE(file.held()) << file.problem();
        std::string why;
        const int before = syncs;
        ASSERT_TRUE(file.appendInPlace(14, "4 5 6 0 0 0 1\n", why)) << why;
        EXPECT_EQ(syncs - before, 1);
        EXPECT_EQ(contents(path), "1 2 3 0 0 0 1\n4 5 6 0 0 0 1\n");

        failingSync = EIO;
        EXPECT_FALSE(file.appendInPlace(28, "7 8 9 0 0 0 1\n", why));
        EXPECT_EQ(why, std::strerror(EIO));
        EXPECT_EQ(contents(path), "1 2 3 0 0 0 1\n4 5 6 0 0 0 1\n") << "the failed append is cut back";
    }
    std::filesystem::remove_all(folder);
}
