#pragma once

#include <array>
#include <vector>

#include "render/GpuPassTimer.h"

// The on-screen profiler (F4): a graph of the last few hundred frame times and
// a bar per pass with its GPU time, drawn over the frame with the HUD effect.
class ProfilerOverlay {
public:
    static constexpr int HISTORY = 300;  // frames in the graph

    explicit ProfilerOverlay(GpuPassTimer& timing) : timer(timing) {}

    bool visible() const { return shown; }
    // Shows or hides it; the pass timer runs while it is shown.
    void setVisible(bool on);
    // The wall time of the frame just finished, in milliseconds.
    void recordFrame(double ms);
    void draw();

    // Screen rectangles of the graph and the bars, in the HUD's 1280 x 1024 units.
    static constexpr float LEFT = 20, BOTTOM = 20, GRAPH_WIDTH = 600, GRAPH_HEIGHT = 200;
    static constexpr float BARS_LEFT = 680, BAR_WIDTH = 420, BAR_HEIGHT = 22, BAR_GAP = 10;

private:
    GpuPassTimer& timer;
    bool shown = false;
    std::array<double, HISTORY> frameMs{};
    int next = 0, filled = 0;
};
