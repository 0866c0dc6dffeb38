/*
 * Repeats tryOnce with short sleeps until the lock is held, a try fails outright, or the patience
 * runs out.
 */
#include "platform/LockedFile.h"

#include <chrono>
#include <thread>

namespace {
constexpr auto LOCK_PATIENCE = std::chrono::seconds(10);
constexpr auto LOCK_RETRY = std::chrono::milliseconds(5);
}  // namespace

LockedFile::LockedFile(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + LOCK_PATIENCE;
    for (;;) {
        const Attempt attempt = tryOnce(path);
        if (attempt != Attempt::Busy) return;
        // Checked only after a Busy try, so one attempt is made whatever the clock says.
        if (std::chrono::steady_clock::now() >= giveUp) {
            why = "another program kept it locked";
            return;
        }
        std::this_thread::sleep_for(LOCK_RETRY);
    }
}

LockedFile::~LockedFile() { release(); }
