#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/FramePassTable.h"

// GPU time of each pass of the frame, from GL timer queries. Results arrive
// some frames later: the queries of a frame go into a ring of slots and are
// read back only once the GL says they are ready, so measuring never stalls
// the frame. Off until enabled; then a frame costs a few query calls per pass.
// A pass is its row in the frame's pass table (FRAME_PASSES).
class GpuPassTimer {
public:
    // Frames in flight before a slot is reused: results older than this are
    // dropped rather than waited for.
    static constexpr int RING_SIZE = 6;

    struct FrameTimes {
        std::uint64_t frame = 0;          // the number beginFrame gave it
        std::array<double, PASS_COUNT> ms{};  // 0 for a pass not drawn in that frame
    };

    // Who wants the times (a bit each); the timer runs while anyone does.
    enum User { BENCHMARK = 1, OVERLAY = 2, PANEL = 4 };
    // Timer queries need GL 3.3 or ARB_timer_query; without them nothing is measured.
    void setWanted(User user, bool wanted);
    bool enabled() const { return on; }
    bool supported() const;

    void beginFrame();
    void begin(int pass);
    void end(int pass);
    // Reads the results that are ready; latest() then has the newest of them.
    void poll(bool waitForAll = false);
    // Every finished frame since the last call, oldest first, while the
    // benchmark wants them; with waitForAll (at the end of a run) it waits for
    // the GL and includes the frame begun last.
    std::vector<FrameTimes> takeFinished(bool waitForAll = false);
    // The latest frame collected.
    const FrameTimes& latest() const { return newest; }

private:
    struct Slot {
        std::uint64_t frame = 0;
        bool used = false;
        std::array<unsigned, PASS_COUNT> queries{};
        std::array<bool, PASS_COUNT> issued{};
    };
    bool on = false;
    int users = 0;
    bool created = false;
    std::uint64_t frameNumber = 0;
    std::array<Slot, RING_SIZE> ring{};
    int current = -1;
    int open = -1;  // the pass whose query is running, or -1
    FrameTimes newest;
    std::vector<FrameTimes> finished;
    void createQueries();
};

// Times one pass for the scope of a block; without a timer it does nothing.
class ScopedPassTimer {
public:
    ScopedPassTimer(GpuPassTimer* timing, int timed) : timer(timing), pass(timed) {
        if (timer != nullptr) timer->begin(pass);
    }
    ~ScopedPassTimer() {
        if (timer != nullptr) timer->end(pass);
    }
    ScopedPassTimer(const ScopedPassTimer&) = delete;
    ScopedPassTimer& operator=(const ScopedPassTimer&) = delete;

private:
    GpuPassTimer* timer;
    int pass;
};
