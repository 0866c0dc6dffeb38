#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Holds the frame rate at or below a cap (--fps N) by sleeping until the next
// frame's time. A frame that ends late starts the count again from its end,
// so a slow stretch is never followed by a burst that catches up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // framesPerSecond 0: no cap, frameEnded never sleeps.
    explicit FramePacer(long framesPerSecond, std::function<Clock::time_point()> now = Clock::now,
                        std::function<void(Clock::time_point)> sleepUntil = [](Clock::time_point t) {
                            std::this_thread::sleep_until(t);
                        });
    // Call when a frame has been shown: returns when the next may start.
    void frameEnded();

private:
    Clock::duration interval{};
    Clock::time_point next{};  // when the frame after the next may start
    bool first = true;
    std::function<Clock::time_point()> now;
    std::function<void(Clock::time_point)> sleepUntil;
};
