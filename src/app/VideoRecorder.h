#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// A video of the run: every finished frame goes as raw RGBA through a pipe to
// ffmpeg, which encodes it into a temporary file beside the named one; only a
// recording that ffmpeg finished is renamed onto the name, so a failed one
// leaves neither a broken video nor a lost older file. A link is followed (the
// file it names is replaced), a replaced video keeps its permissions, and a
// target that is not a regular file is refused: a video needs a file ffmpeg
// can seek in. ffmpeg is started directly (no shell), so the file name is only
// ever a file name; it dies with the demo, whatever ends the demo.
class VideoRecorder {
public:
    ~VideoRecorder();

    // Where ffmpeg is on the PATH, or empty: checked before the window opens.
    static std::string findFfmpeg();
    // How a user gets ffmpeg where findFfmpeg looks ("apt-get install ffmpeg").
    static const char* const INSTALL_HINT;
    // Whether a video could be written at path: false with the reason. The
    // temporary file is made and removed where start would make it.
    static bool canRecordInto(const std::string& path, std::string& why);
    // Starts ffmpeg for frames of width x height at fps; false with the reason in
    // why. An odd side is padded to an even one by a black row or column (the
    // video's pixel format halves the colours' resolution).
    bool start(const std::string& ffmpeg, const std::string& path, int width, int height, double fps, std::string& why);
    // Reads the finished frame (call just before the swap) of the window's
    // size, scaled into the video's size when the window has changed its own.
    // While the pipe is full, keepWaiting is asked every tenth of a second
    // whether to wait on (it keeps the window answering keys); a no is taken
    // once ffmpeg has taken nothing for a second. False with the reason once
    // the recording cannot go on: ffmpeg ended or failed, took nothing for
    // STALL_LIMIT, or the wait was given up.
    bool addFrame(int windowWidth, int windowHeight, const std::function<bool()>& keepWaiting, std::string& why);
    // Ends the stream and waits for ffmpeg; false when no complete video was written.
    bool finish(std::string& why);
    long frames() const { return written; }
    int width() const { return videoWidth; }
    int height() const { return videoHeight; }

    static constexpr std::chrono::seconds STALL_LIMIT{10};
    static constexpr std::chrono::seconds FINISH_LIMIT{60};

private:
    std::intptr_t pipeEnd = -1;    // the demo's end: a descriptor, or a Windows handle
    std::intptr_t child = -1;      // ffmpeg: a process id, or a Windows process handle
    std::intptr_t jobHandle = -1;  // Windows: the job ffmpeg dies with
    int childStatus = 0;
    bool childEnded = false;
    int videoWidth = 0, videoHeight = 0;
    long written = 0;
    bool broken = false;
    std::string target, temporary;
    unsigned int targetMode = 0;  // the permissions the finished video gets
    bool ffmpegEnded(std::string& why);
    // While the pipe is full: false with the reason once the frame is to be
    // given up (ffmpeg took nothing for STALL_LIMIT, or a second after a stop was asked).
    static bool mayWaitOn(std::chrono::steady_clock::time_point lastProgress, const std::function<bool()>& keepWaiting,
                          std::string& why);
    bool writeFrame(const unsigned char* data, size_t size, const std::function<bool()>& keepWaiting, std::string& why);
    // Waits for ffmpeg (killed at once, or after FINISH_LIMIT); false when it had to be killed.
    bool stopChild(bool killAtOnce);
};
