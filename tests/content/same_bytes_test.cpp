// The generator makes the same bytes on every run. It generates the whole
// tree a second time, so it runs after every other content test (its own
// suite, in the last file of the binary): a test that fails under a bug is
// reached without paying for this one first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Generate.h"
#include "content/generated_content.h"

namespace fs = std::filesystem;

TEST(ContentAgain, SameBytesOnEveryRun) {
    const fs::path& root = generatedContentRoot();
    const fs::path second = root.string() + "-again";
    generateDemoContent(second.string());
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        ASSERT_TRUE(fs::exists(second / relative)) << relative;
        EXPECT_EQ(std::hash<std::string>{}(readGeneratedFile(entry.path())),
                  std::hash<std::string>{}(readGeneratedFile(second / relative)))
            << relative;
        ++files;
    }
    EXPECT_GT(files, 30u);
    fs::remove_all(second);
}
