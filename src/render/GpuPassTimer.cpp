/*
 * Measures passes with GL_TIME_ELAPSED queries kept in a ring of per-frame slots. beginFrame
 * claims a slot, begin and end bracket one pass at a time in it, and poll later turns slots whose
 * results are ready into milliseconds. While the timer is off these calls return at once.
 * beginFrame must come before the first begin, since current starts at -1.
 */
#include "render/GpuPassTimer.h"

#include <GL/glew.h>

bool GpuPassTimer::supported() const { return GLEW_VERSION_3_3 || GLEW_ARB_timer_query; }

void GpuPassTimer::setWanted(User user, bool wanted) {
    users = wanted ? (users | user) : (users & ~user);
    on = users != 0 && supported();
    if (on && !created) createQueries();
}

void GpuPassTimer::createQueries() {
    for (Slot& slot : ring) glGenQueries(PASS_COUNT, slot.queries.data());
    created = true;
}

void GpuPassTimer::beginFrame() {
    if (!on) return;
    // The slot comes from the count before it is raised: the first frame is number 1 in slot 0,
    // and frame 7 takes slot 0 again.
    current = static_cast<int>(frameNumber % RING_SIZE);
    Slot& slot = ring[static_cast<size_t>(current)];
    // A slot still unread after RING_SIZE frames is given up; its queries are
    // reused (the GL lets a query be restarted once it has ended).
    slot.used = true;
    slot.frame = ++frameNumber;
    slot.issued.fill(false);
}

void GpuPassTimer::begin(int pass) {
    if (!on || current < 0 || open >= 0 || pass < 0 || pass >= PASS_COUNT) return;  // time queries cannot nest
    glBeginQuery(GL_TIME_ELAPSED, ring[static_cast<size_t>(current)].queries[static_cast<size_t>(pass)]);
    open = pass;
}

void GpuPassTimer::end(int pass) {
    if (!on || open != pass) return;
    glEndQuery(GL_TIME_ELAPSED);
    ring[static_cast<size_t>(current)].issued[static_cast<size_t>(pass)] = true;
    open = -1;
}

std::vector<GpuPassTimer::FrameTimes> GpuPassTimer::takeFinished(bool waitForAll) {
    poll(waitForAll);
    std::vector<FrameTimes> done;
    done.swap(finished);
    return done;
}

void GpuPassTimer::poll(bool waitForAll) {
    if (!on) return;
    if (waitForAll) glFinish();
    // Oldest slot first: the one after the current in ring order.
    for (int k = 1; k <= RING_SIZE; ++k) {
        // With current at 2 this visits 3, 4, 5, 0, 1 and last 2, the frame begun last, which is
        // read only when waiting for all.
        const int index = (current + k) % RING_SIZE;
        Slot& slot = ring[static_cast<size_t>(index)];
        if (!slot.used || (index == current && !waitForAll)) continue;
        bool ready = true;
        for (int p = 0; p < PASS_COUNT && ready; ++p) {
            // A pass that was not issued has no result to wait for; its time stays 0.
            if (!slot.issued[static_cast<size_t>(p)]) continue;
            GLint available = 0;
            glGetQueryObjectiv(slot.queries[static_cast<size_t>(p)], GL_QUERY_RESULT_AVAILABLE, &available);
            ready = available != 0;
        }
        if (!ready) break;  // later frames finish later
        FrameTimes times;
        times.frame = slot.frame;
        for (int p = 0; p < PASS_COUNT; ++p) {
            if (!slot.issued[static_cast<size_t>(p)]) continue;
            GLuint64 nanoseconds = 0;
            glGetQueryObjectui64v(slot.queries[static_cast<size_t>(p)], GL_QUERY_RESULT, &nanoseconds);
            times.ms[static_cast<size_t>(p)] = static_cast<double>(nanoseconds) / 1.0e6;
        }
        slot.used = false;
        newest = times;
        // Only takeFinished empties this list, so it grows only while the benchmark wants it.
        if (users & BENCHMARK) finished.push_back(times);
    }
}
