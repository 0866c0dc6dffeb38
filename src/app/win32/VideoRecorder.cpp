#include "app/VideoRecorder.h"

// The Windows build does not record videos yet: --record is refused before the
// window opens, with this reason, instead of failing at the first frame.
namespace {
constexpr const char* NOT_HERE = "recording a video is not in the Windows build yet";
}  // namespace

VideoRecorder::~VideoRecorder() = default;

std::string VideoRecorder::findFfmpeg() { return "ffmpeg.exe"; }

bool VideoRecorder::canRecordInto(const std::string&, std::string& why) {
    why = NOT_HERE;
    return false;
}

bool VideoRecorder::start(const std::string&, const std::string&, int, int, double, std::string& why) {
    why = NOT_HERE;
    return false;
}

bool VideoRecorder::addFrame(int, int, const std::function<bool()>&, std::string& why) {
    why = NOT_HERE;
    return false;
}

bool VideoRecorder::finish(std::string& why) {
    why = NOT_HERE;
    return false;
}
