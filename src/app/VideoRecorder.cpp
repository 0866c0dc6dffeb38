#include "app/VideoRecorder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/BenchmarkReport.h"
#include "platform/ScreenCapture.h"

extern char** environ;

VideoRecorder::~VideoRecorder() {
    std::string ignored;
    if (child > 0) finish(ignored);
}

std::string VideoRecorder::findFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t colon = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, colon - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
        start = colon + 1;
    }
    return "";
}

bool VideoRecorder::start(const std::string& ffmpeg, const std::string& path, int frameWidth, int frameHeight,
                          double fps, std::string& why) {
    width = frameWidth;
    height = frameHeight;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "cannot make a pipe to ffmpeg";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = formatFixed(fps, 6);
    // Rows arrive top first (the capture turns the GL's bottom-up rows around);
    // yuv420p is what players expect of an MP4.
    // ffmpeg takes no "--": a name that starts with "-" goes as a relative path.
    const std::string output = !path.empty() && path[0] == '-' ? "./" + path : path;
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                     "-pix_fmt", "rgba", "-s", size, "-r", rate, "-i", "-", "-an",
                                     "-pix_fmt", "yuv420p", output};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (failed != 0) {
        close(fds[1]);
        why = "cannot start " + ffmpeg;
        return false;
    }
    child = pid;
    pipeFd = fds[1];
    // A dying ffmpeg must not end the demo by SIGPIPE; the write reports it instead.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

bool VideoRecorder::addFrame() {
    if (pipeFd < 0 || broken) return false;
    const CapturedImage image = captureFramebuffer(width, height);
    const std::uint8_t* data = image.rgba.data();
    size_t left = image.rgba.size();
    while (left > 0) {
        const ssize_t n = write(pipeFd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = true;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    ++written;
    return true;
}

bool VideoRecorder::finish(std::string& why) {
    if (child <= 0) return false;
    if (pipeFd >= 0) close(pipeFd);
    pipeFd = -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    if (broken) {
        why = "ffmpeg stopped taking frames";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "ffmpeg failed (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    return true;
}
