#include "app/VideoRecorder.h"

#include "platform/ScreenCapture.h"

namespace {
// How long ffmpeg may take nothing before a wish to stop gives the frame up.
constexpr auto GIVE_UP_AFTER = std::chrono::seconds(1);
}  // namespace

bool VideoRecorder::mayWaitOn(std::chrono::steady_clock::time_point lastProgress,
                              const std::function<bool()>& keepWaiting, std::string& why) {
    if (std::chrono::steady_clock::now() - lastProgress >= STALL_LIMIT) {
        why = "ffmpeg took nothing for " + std::to_string(STALL_LIMIT.count()) + " s";
        return false;
    }
    // Asked to stop (Escape, a stop request): a frame ffmpeg is still taking is
    // finished, so the video so far stays whole; one it has stopped taking is given up.
    const bool stopWanted = keepWaiting && !keepWaiting();
    if (stopWanted && std::chrono::steady_clock::now() - lastProgress >= GIVE_UP_AFTER) {
        why = "the recording was ended while ffmpeg took nothing";
        return false;
    }
    return true;
}

bool VideoRecorder::addFrame(int windowWidth, int windowHeight, const std::function<bool()>& keepWaiting,
                             std::string& why) {
    if (pipeEnd == -1 || broken) {
        why = "the recording has stopped";
        return false;
    }
    if (ffmpegEnded(why)) {
        broken = true;
        return false;
    }
    const CapturedImage image = fitImage(captureFramebuffer(windowWidth, windowHeight), videoWidth, videoHeight);
    if (!writeFrame(image.rgba.data(), image.rgba.size(), keepWaiting, why)) {
        broken = true;
        return false;
    }
    ++written;
    return true;
}
