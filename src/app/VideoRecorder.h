#pragma once

#include <string>

// A video of the run: every finished frame goes as raw RGBA through a pipe to
// ffmpeg, which encodes it into the named file. ffmpeg is started directly
// (no shell), so the file name is only ever a file name.
class VideoRecorder {
public:
    ~VideoRecorder();

    // Where ffmpeg is on the PATH, or empty: checked before the window opens.
    static std::string findFfmpeg();
    // Starts ffmpeg for frames of width x height at fps; false with the reason in why.
    bool start(const std::string& ffmpeg, const std::string& path, int width, int height, double fps, std::string& why);
    // Reads the finished frame (call just before the swap) and hands it on.
    bool addFrame();
    // Ends the stream and waits for ffmpeg; false when it failed.
    bool finish(std::string& why);
    long frames() const { return written; }

private:
    int pipeFd = -1;
    int child = -1;
    int width = 0, height = 0;
    long written = 0;
    bool broken = false;
};
