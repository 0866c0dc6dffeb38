// The main of the Windows test programs: a test that imports a model starts
// this program again as the import's child, which does that work and nothing else.
#include <gtest/gtest.h>

#include <optional>

#include "platform/IsolatedRun.h"

int main(int argc, char** argv) {
    if (const std::optional<int> childExit = runIsolatedWorkIfAsked(argc, argv)) return *childExit;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
