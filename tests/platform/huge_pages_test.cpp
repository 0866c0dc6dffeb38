// When the program starts itself again to have its large blocks in huge pages.
#include <gtest/gtest.h>

#include "platform/HugePages.h"

TEST(HugePages, StartsAgainOnlyWhereHugePagesComeOnRequestAndNothingSaysOtherwise) {
    const std::string onRequest = "always [madvise] never\n";
    struct Row {
        const char* mode;
        const char* tunables;  // GLIBC_TUNABLES as found; null when unset
        const char* expected;  // the value to start again with; null: no new start
    };
    const Row rows[] = {
        {onRequest.c_str(), nullptr, "glibc.malloc.hugetlb=1"},
        {onRequest.c_str(), "", "glibc.malloc.hugetlb=1"},
        {onRequest.c_str(), "glibc.malloc.check=3", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
        {onRequest.c_str(), "glibc.malloc.hugetlb=1", nullptr},  // the new start itself: no loop
        {onRequest.c_str(), "glibc.malloc.hugetlb=0", nullptr},  // the user's choice stands
        {"[always] madvise never\n", nullptr, nullptr},         // every large block gets them anyway
        {"always madvise [never]\n", nullptr, nullptr},
        {"", nullptr, nullptr},                                  // no such file (another system)
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " / " + (row.tunables ? row.tunables : "(unset)"));
        const std::optional<std::string> tunables = tunablesForHugePages(row.mode, row.tunables);
        if (row.expected == nullptr) {
            EXPECT_FALSE(tunables.has_value()) << *tunables;
        } else {
            ASSERT_TRUE(tunables.has_value());
            EXPECT_EQ(*tunables, row.expected);
        }
    }
}
