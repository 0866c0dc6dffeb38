#pragma once

#include <array>
#include <cstdint>

#include "render/FramePassTable.h"

// The last few seconds of the passes' GPU times and the frame's CPU time, as
// the control panel's graphs show them: one ring of frames, oldest first.
class PassTimeHistory {
public:
    static constexpr int FRAMES = 240;
    static constexpr int CPU = PASS_COUNT;  // the row after the passes' rows
    static constexpr int ROWS = PASS_COUNT + 1;

    // A frame's times: each pass's GPU milliseconds (measured some frames
    // after it was drawn, so it comes with its number) and the CPU's.
    void add(std::uint64_t gpuFrame, const std::array<double, PASS_COUNT>& gpuMs, double cpuMs);

    // Row r's values, oldest first, into values (FRAMES of them, the ones not
    // yet measured 0); returns how many frames are filled.
    int values(int row, std::array<float, FRAMES>& out) const;
    // The newest value of a row.
    float latest(int row) const;

private:
    std::array<std::array<float, FRAMES>, ROWS> rings{};
    int next = 0, filled = 0;
    std::uint64_t lastGpuFrame = 0;
    std::array<float, PASS_COUNT> gpuHeld{};  // repeated until the next measured frame arrives
};
