/*
 * Keeps the latest frame times in a ring and draws them as a graph beside one bar per GPU pass.
 * recordFrame feeds the ring whether or not the overlay is shown, while setVisible also tells the
 * timer whether its measurements are wanted. draw polls the timer first, then lays the panels down
 * before the bars and labels that go over them.
 */
#include "hud/ProfilerOverlay.h"

#include <algorithm>
#include <cstdio>

#include "hud/GTextRenderer.h"

namespace {

// Frame-time colours: under 1/30 s green, under 1/10 s yellow, beyond red.
constexpr float GOOD[4] = {0.3f, 0.9f, 0.3f, 0.9f};
constexpr float SLOW[4] = {0.95f, 0.8f, 0.2f, 0.9f};
constexpr float BAD[4] = {0.95f, 0.25f, 0.2f, 0.9f};
constexpr float PANEL[4] = {0.0f, 0.0f, 0.0f, 0.6f};

}  // namespace

void ProfilerOverlay::setVisible(bool on) {
    shown = on;
    timer.setWanted(GpuPassTimer::OVERLAY, on);
}

void ProfilerOverlay::recordFrame(double ms) {
    frameMs[static_cast<size_t>(next)] = ms;
    // `next` is the slot to write, which holds the oldest frame once the ring is full.
    next = (next + 1) % HISTORY;
    filled = std::min(filled + 1, HISTORY);
}

void ProfilerOverlay::draw() {
    if (!shown) return;
    timer.poll();  // the newest finished frame's pass times
    GTextRenderer& text = GTextRenderer::instance();

    // The frame-time graph: one bar per frame, oldest on the left, scaled so
    // that 100 ms (or the slowest frame shown) reaches the top.
    double highest = 100.0;
    // One slow frame rescales the whole graph: with a 250 ms frame in it, a 100 ms bar is 80 units
    // high instead of 200.
    for (int i = 0; i < filled; ++i) highest = std::max(highest, frameMs[static_cast<size_t>(i)]);
    std::vector<ScreenRect> good, slow, bad;
    const float barWidth = GRAPH_WIDTH / HISTORY;
    for (int i = 0; i < filled; ++i) {
        // Counts from the oldest frame; adding HISTORY keeps the remainder from going negative.
        // With a full ring and `next` at 10, i = 0 gives slot 10 and i = 299 gives slot 9.
        const int index = (next - filled + i + HISTORY) % HISTORY;
        const double ms = frameMs[static_cast<size_t>(index)];
        const float height = static_cast<float>(ms / highest) * GRAPH_HEIGHT;
        // Bars are 2 units wide and end at the right edge, so a graph that is still filling grows
        // leftwards. The minimum height keeps very short frames visible.
        const ScreenRect bar{LEFT + barWidth * static_cast<float>(HISTORY - filled + i), BOTTOM, barWidth, std::max(height, 1.0f)};
        (ms < 1000.0 / 30.0 ? good : ms < 100.0 ? slow : bad).push_back(bar);
    }
    const float panelHeight = GRAPH_HEIGHT + 40;
    const float barsHeight = static_cast<float>(PASS_COUNT) * (BAR_HEIGHT + BAR_GAP);
    text.drawRects({{LEFT - 10, BOTTOM - 10, GRAPH_WIDTH + 20, panelHeight},
                    {BARS_LEFT - 10, BOTTOM - 10, BAR_WIDTH + 180, std::max(panelHeight, barsHeight + 50)}},
                   PANEL);
    text.drawRects(good, GOOD);
    text.drawRects(slow, SLOW);
    text.drawRects(bad, BAD);
    char line[96];
    // When `next` has wrapped to 0, the newest frame is in slot 299.
    const double latest = filled > 0 ? frameMs[static_cast<size_t>((next - 1 + HISTORY) % HISTORY)] : 0.0;
    std::snprintf(line, sizeof line, "frame %.1f ms  (top %.0f ms)", latest, highest);
    text.drawText(line, GVec4f(LEFT, BOTTOM + GRAPH_HEIGHT + 5, 0, 1));

    // A bar per pass; 50 ms (or the longest pass) across the full width.
    const GpuPassTimer::FrameTimes& times = timer.latest();
    const double widest = std::max(50.0, *std::max_element(times.ms.begin(), times.ms.end()));
    for (int p = 0; p < PASS_COUNT; ++p) {
        // y grows upwards, so the first pass gets the highest bar and the last one sits at BOTTOM.
        const float y = BOTTOM + static_cast<float>(PASS_COUNT - 1 - p) * (BAR_HEIGHT + BAR_GAP);
        const double ms = times.ms[static_cast<size_t>(p)];
        // 25 ms against a scale of 50 gives 210 units; a pass that took no time still shows a
        // sliver.
        const float width = std::clamp(static_cast<float>(ms / widest) * BAR_WIDTH, 1.0f, BAR_WIDTH);
        text.drawRects({{BARS_LEFT, y, width, BAR_HEIGHT}}, FRAME_PASSES[p].colour.data());
        if (timer.enabled()) {
            std::snprintf(line, sizeof line, "%s %.1f ms", FRAME_PASSES[p].name, ms);
        } else {
            std::snprintf(line, sizeof line, "%s (no timer queries)", FRAME_PASSES[p].name);
        }
        text.drawText(line, GVec4f(BARS_LEFT + BAR_WIDTH + 10, y, 0, 1));
    }
    text.drawText("GPU ms per pass", GVec4f(BARS_LEFT, BOTTOM + barsHeight + 5, 0, 1));
}
