/*
 * Shares one write position among the rings of all rows, so an index means the same frame in each;
 * add() fills that column and steps on, and the readers count from it.
 */
#include "app/panel/PassTimeHistory.h"

void PassTimeHistory::add(std::uint64_t gpuFrame, const std::array<double, PASS_COUNT>& gpuMs, double cpuMs) {
    if (gpuFrame != lastGpuFrame) {
        lastGpuFrame = gpuFrame;
        for (int p = 0; p < PASS_COUNT; ++p) gpuHeld[p] = static_cast<float>(gpuMs[p]);
    }
    for (int p = 0; p < PASS_COUNT; ++p) rings[p][next] = gpuHeld[p];
    rings[CPU][next] = static_cast<float>(cpuMs);
    next = (next + 1) % FRAMES;
    if (filled < FRAMES) ++filled;
}

int PassTimeHistory::values(int row, std::array<float, FRAMES>& out) const {
    // The oldest frame sits at `next` once the ring is full, at 0 before.
    const int oldest = filled == FRAMES ? next : 0;
    out.fill(0.0f);
    for (int i = 0; i < filled; ++i) out[i] = rings[row][(oldest + i) % FRAMES];
    return filled;
}

float PassTimeHistory::latest(int row) const {
    if (filled == 0) return 0.0f;
    // Adding FRAMES keeps the index from going negative: with next at 0 the newest sits at 239.
    return rings[row][(next + FRAMES - 1) % FRAMES];
}
