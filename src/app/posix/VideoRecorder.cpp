#include "app/VideoRecorder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/BenchmarkReport.h"
#include "platform/ScreenCapture.h"
#include "platform/WholeFile.h"

namespace {

int descriptor(std::intptr_t end) { return static_cast<int>(end); }

constexpr int WAIT_SLICE_MS = 100;

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) return "ffmpeg was killed (signal " + std::to_string(WTERMSIG(status)) + ")";
    return "ffmpeg failed (exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
}

// A temporary name beside the target that keeps its extension, from which
// ffmpeg picks the container; the file is made, so the name is ours.
std::string makeTemporaryBeside(const std::string& path, std::string& why) {
    const std::filesystem::path target(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    const std::string extension = target.extension().string();
    std::string pattern = folder + "/.moatlight-XXXXXX" + extension;
    const int fd = mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0) {
        why = std::strerror(errno);
        return "";
    }
    close(fd);
    return pattern;
}

}  // namespace

const char* const VideoRecorder::INSTALL_HINT = "apt-get install ffmpeg";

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

bool VideoRecorder::canRecordInto(const std::string& path, std::string& why) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) {
        why = "not a regular file; a video is written into one";
        return false;
    }
    return canWriteFile(path, why, std::filesystem::path(path).extension().string());
}

bool VideoRecorder::start(const std::string& ffmpeg, const std::string& path, int frameWidth, int frameHeight,
                          double fps, std::string& why) {
    videoWidth = frameWidth;
    videoHeight = frameHeight;
    // A link is followed: the video replaces the file it names, the link stays.
    target = followedLinks(path);
    struct stat existing {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    targetMode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    std::string problem;
    temporary = makeTemporaryBeside(target, problem);
    if (temporary.empty()) {
        why = "cannot write the video " + path + " (" + problem + ")";
        return false;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = "cannot make a pipe to ffmpeg";
        unlink(temporary.c_str());
        return false;
    }
    // The demo's end of the pipe never blocks: a stopped ffmpeg must not freeze the window.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const std::string size = std::to_string(videoWidth) + "x" + std::to_string(videoHeight);
    const std::string rate = formatFixed(fps, 6);
    // Rows arrive top first (the capture turns the GL's bottom-up rows around);
    // yuv420p is what players expect of an MP4. The temporary name starts with
    // the folder, never with "-".
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                                     "-pix_fmt", "rgba", "-s", size, "-r", rate, "-i", "-", "-an"};
    if (videoWidth % 2 != 0 || videoHeight % 2 != 0) {
        // yuv420p takes only even sides: one black row or column more.
        args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    }
    args.insert(args.end(), {"-pix_fmt", "yuv420p", temporary});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Started by hand rather than by posix_spawn, for the one thing it cannot
    // do: ffmpeg dies with the demo, so none is left encoding a file nobody
    // will finish. Only async-signal-safe calls run in the child before exec.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // In a process group of its own, Ctrl-C in the terminal reaches only the
        // demo, which then ends the stream so that ffmpeg finishes the file.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        if (dup2(fds[0], STDIN_FILENO) < 0) _exit(127);
        execv(ffmpeg.c_str(), argv.data());
        _exit(127);
    }
    const int failed = pid < 0 ? errno : 0;
    close(fds[0]);
    if (failed != 0) {
        close(fds[1]);
        unlink(temporary.c_str());
        why = "cannot start " + ffmpeg;
        return false;
    }
    child = pid;
    pipeEnd = fds[1];
    return true;
}

bool VideoRecorder::ffmpegEnded(std::string& why) {
    if (!childEnded) {
        const pid_t ended = waitpid(static_cast<pid_t>(child), &childStatus, WNOHANG);
        if (ended != static_cast<pid_t>(child)) return false;
        childEnded = true;
    }
    why = WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0 ? "ffmpeg ended before the video did"
                                                                   : describeStatus(childStatus);
    return true;
}

bool VideoRecorder::writeFrame(const unsigned char* data, size_t left, const std::function<bool()>& keepWaiting,
                               std::string& why) {
    auto lastProgress = std::chrono::steady_clock::now();
    while (left > 0) {
        const ssize_t n = write(descriptor(pipeEnd), data, left);
        if (n > 0) {
            data += n;
            left -= static_cast<size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            const std::string error = std::strerror(errno);
            // The pipe closes as ffmpeg exits: give it a moment to be collected, for the real reason.
            for (int tries = 0; tries < 50; ++tries) {
                if (ffmpegEnded(why)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            why = "ffmpeg stopped taking frames (" + error + ")";
            return false;
        }
        // The pipe is full: wait for ffmpeg, a slice at a time.
        pollfd waiting{descriptor(pipeEnd), POLLOUT, 0};
        poll(&waiting, 1, WAIT_SLICE_MS);
        if (ffmpegEnded(why)) return false;
        if (!mayWaitOn(lastProgress, keepWaiting, why)) return false;
    }
    return true;
}

bool VideoRecorder::stopChild(bool killIt) {
    if (child <= 0) return true;
    bool inTime = true;
    if (!childEnded && !killIt) {
        // ffmpeg encodes what is still in the pipe and closes the file; one that
        // takes longer than this is stuck (or stopped) and is killed.
        const auto deadline = std::chrono::steady_clock::now() + FINISH_LIMIT;
        while (waitpid(static_cast<pid_t>(child), &childStatus, WNOHANG) != static_cast<pid_t>(child)) {
            if (std::chrono::steady_clock::now() >= deadline) {
                inTime = false;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        childEnded = inTime;
    }
    if (!childEnded) {
        kill(static_cast<pid_t>(child), SIGKILL);
        while (waitpid(static_cast<pid_t>(child), &childStatus, 0) < 0 && errno == EINTR) {
        }
        childEnded = true;
    }
    child = -1;
    return inTime;
}

bool VideoRecorder::finish(std::string& why) {
    if (child <= 0) return false;
    if (pipeEnd >= 0) close(descriptor(pipeEnd));
    pipeEnd = -1;
    // A broken recording is not waited for: its ffmpeg may be stopped or stuck.
    bool complete = !broken;
    if (!stopChild(broken)) {
        why = "ffmpeg did not finish the file within " + std::to_string(FINISH_LIMIT.count()) + " s";
        complete = false;
    }
    if (complete && !(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0)) {
        why = describeStatus(childStatus);
        complete = false;
    }
    if (complete && written == 0) {
        why = "no frame was recorded";
        complete = false;
    }
    if (complete) chmod(temporary.c_str(), static_cast<mode_t>(targetMode));
    if (complete && rename(temporary.c_str(), target.c_str()) != 0) {
        why = std::string("it could not be put in place (") + std::strerror(errno) + ")";
        complete = false;
    }
    if (!complete) {
        if (broken && why.empty()) why = "the recording stopped";
        unlink(temporary.c_str());
    }
    return complete;
}
