#include "app/FramePacer.h"

#include <utility>

FramePacer::FramePacer(long framesPerSecond, std::function<Clock::time_point()> clockNow,
                       std::function<void(Clock::time_point)> sleep)
    : now(std::move(clockNow)), sleepUntil(std::move(sleep)) {
    if (framesPerSecond > 0) {
        interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / static_cast<double>(framesPerSecond)));
    }
}

void FramePacer::frameEnded() {
    if (interval == Clock::duration::zero()) return;
    const Clock::time_point ended = now();
    if (!first && ended < next) {
        sleepUntil(next);
        next += interval;
    } else {
        // The first frame, or one that took longer than its share: the next starts now.
        next = ended + interval;
    }
    first = false;
}
