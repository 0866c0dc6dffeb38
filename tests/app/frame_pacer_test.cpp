#include <gtest/gtest.h>

#include <vector>

#include "app/FramePacer.h"

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// On a clock the test moves: frames start no closer than the cap's
// interval, a late frame lets the next start at once and the count
// begins again from its end (no burst to catch up), and no cap never sleeps.
TEST(FramePacer, FramesStartNoCloserThanTheCapAllows) {
    struct Case {
        const char* what;
        long fps;
        std::vector<Clock::duration> frameEnds;    // when each frame ends (from 0)
        std::vector<Clock::duration> sleptUntil;   // what the pacer slept to
        Clock::duration oversleep{};                // how late each sleep wakes
    };
    const Case cases[] = {
        {"quick frames wait for their time", 100, {5ms, 12ms, 24ms, 33ms}, {15ms, 25ms, 35ms}},
        {"a late frame starts the count again", 100, {5ms, 40ms, 43ms}, {50ms}},
        {"no cap", 0, {5ms, 6ms, 7ms}, {}},
        // The schedule is the cap's, not the sleeps': a sleep that wakes late does not push the next frame later.
        {"sleeps that wake late keep the schedule", 100, {5ms, 12ms, 22ms, 32ms}, {15ms, 25ms, 35ms}, 1ms},
        {"one frame a second", 1, {100ms, 200ms, 1500ms}, {1100ms, 2100ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock::time_point now{};
        std::vector<Clock::duration> slept;
        FramePacer pacer(c.fps, [&now] { return now; },
                         [&](Clock::time_point until) {
                             slept.push_back(until - Clock::time_point{});
                             now = until + c.oversleep;
                         });
        for (Clock::duration end : c.frameEnds) {
            now = std::max(now, Clock::time_point{} + end);
            pacer.frameEnded();
        }
        EXPECT_EQ(slept, c.sleptUntil);
    }
}
