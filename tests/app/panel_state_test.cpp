// What the control panel steers without a window: the light's orbit goes on
// from where it is when it is paused, sped up or turned, and the graphs hold
// the last frames oldest first.
#include <gtest/gtest.h>

#include <vector>

#include <GLFW/glfw3.h>

#include "app/panel/PanelKeys.h"
#include "app/panel/PassTimeHistory.h"
#include "render/LightOrbit.h"

namespace {

TEST(LightOrbit, UntouchedItIsTheDemosOwnAngle) {
    const LightOrbit orbit;
    for (const double t : {0.0, 1.0, 37.25, 1234.5}) EXPECT_EQ(orbit.angleAt(t), 0.05 * t);
}

TEST(LightOrbit, PauseSpeedAndAngleGoOnFromWhereTheLightIs) {
    LightOrbit orbit;
    orbit.setPaused(true, 10.0);
    EXPECT_DOUBLE_EQ(orbit.angleAt(10.0), 0.5);
    EXPECT_DOUBLE_EQ(orbit.angleAt(50.0), 0.5);  // held while paused
    orbit.setPaused(false, 50.0);
    EXPECT_DOUBLE_EQ(orbit.angleAt(50.0), 0.5);  // no jump on going on
    EXPECT_DOUBLE_EQ(orbit.angleAt(60.0), 1.0);
    orbit.setSpeed(0.2, 60.0);
    EXPECT_DOUBLE_EQ(orbit.angleAt(60.0), 1.0);
    EXPECT_DOUBLE_EQ(orbit.angleAt(65.0), 2.0);
    orbit.setAngle(3.0, 65.0);
    EXPECT_DOUBLE_EQ(orbit.angleAt(70.0), 4.0);
    orbit.setPaused(true, 70.0);
    orbit.setAngle(0.25, 80.0);  // turned while paused: it stays there
    EXPECT_DOUBLE_EQ(orbit.angleAt(90.0), 0.25);
    orbit.setPaused(false, 90.0);
    EXPECT_NEAR(orbit.angleAt(91.0), 0.45, 1e-12);
}

// "As the demo was made" puts back the demo's own orbit whatever was done to
// it: not only its speed but its angle at every time, running.
TEST(LightOrbit, AsMadeIsTheDemosOwnAngleAtEveryTime) {
    LightOrbit orbit;
    orbit.setSpeed(0.3, 5.0);
    orbit.setAngle(2.0, 8.0);
    orbit.setPaused(true, 9.0);
    orbit.asMade();
    EXPECT_FALSE(orbit.isPaused());
    EXPECT_EQ(orbit.radiansPerSecond(), LightOrbit::SPEED);
    for (const double t : {0.0, 9.0, 100.0}) EXPECT_DOUBLE_EQ(orbit.angleAt(t), 0.05 * t) << t;
}

TEST(PassTimeHistory, KeepsTheLastFramesOldestFirstAndHoldsAPassTimeUntilTheNext) {
    PassTimeHistory history;
    std::array<double, PASS_COUNT> gpu{};
    for (int frame = 1; frame <= PassTimeHistory::FRAMES + 3; ++frame) {
        gpu[0] = frame;
        // The GPU's times arrive every other frame; in between the last one stays.
        history.add(static_cast<std::uint64_t>((frame + 1) / 2), gpu, 100.0 + frame);
    }
    std::array<float, PassTimeHistory::FRAMES> values{};
    EXPECT_EQ(history.values(PassTimeHistory::CPU, values), PassTimeHistory::FRAMES);
    EXPECT_EQ(values.front(), 104.0f);  // frames 1 to 3 fell out
    EXPECT_EQ(values.back(), 100.0f + PassTimeHistory::FRAMES + 3);
    EXPECT_EQ(history.latest(PassTimeHistory::CPU), values.back());
    history.values(0, values);
    EXPECT_EQ(values[0], 3.0f);  // frame 4 drew with frame 3's measurement (both are GPU frame 2)
    EXPECT_EQ(values[1], 5.0f);
}

// A key pressed while the panel wants the keyboard is the panel's until it is
// let go of and polled once more; a key pressed before stays the demo's,
// whatever the panel wants by its release.
TEST(PanelKeys, APressWhileThePanelWantsKeysIsThePanelsUntilPolledAfterItsRelease) {
    struct Event {
        int action;
        bool wants;
        bool panels, heldAfter;
        bool polled = false;
    };
    const struct Case {
        const char* what;
        std::vector<Event> events;
    } cases[] = {
        {"Escape cancelling an edit",
         {{GLFW_PRESS, true, true, true}, {GLFW_REPEAT, false, true, true}, {GLFW_RELEASE, false, true, true},
          {GLFW_RELEASE, false, false, false, true}}},
        {"pressed before the edit", {{GLFW_PRESS, false, false, false}, {GLFW_RELEASE, true, false, false}}},
        {"a repeat of the demo's key", {{GLFW_PRESS, false, false, false}, {GLFW_REPEAT, true, false, false}}},
    };
    for (const Case& c : cases) {
        PanelKeys keys;
        for (const Event& e : c.events) {
            if (e.polled) {
                keys.polled();
                EXPECT_EQ(keys.holds(GLFW_KEY_ESCAPE), e.heldAfter) << c.what << ": after the polls";
                continue;
            }
            EXPECT_EQ(keys.take(GLFW_KEY_ESCAPE, e.action, e.wants), e.panels) << c.what << ": action " << e.action;
            EXPECT_EQ(keys.holds(GLFW_KEY_ESCAPE), e.heldAfter) << c.what << ": action " << e.action;
            EXPECT_FALSE(keys.holds(GLFW_KEY_ENTER)) << c.what;
        }
    }
}

}  // namespace
