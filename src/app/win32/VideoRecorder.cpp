/*
 * Records video by starting ffmpeg as a child process, feeding it raw RGBA frames through a pipe
 * and letting it encode into a temporary file beside the target. A recording goes through start,
 * then writeFrame for the frames, then finish, which closes the pipe, waits for ffmpeg and moves
 * the file into place or deletes it. The process, pipe and job handles are kept as integers, with
 * NONE for one that is not open. The exit status is noted once in childStatus and childEnded,
 * whichever of ffmpegEnded and stopChild sees the end first.
 */
#include "app/VideoRecorder.h"

#include "app/BenchmarkReport.h"
#include "platform/ScreenCapture.h"
#include "platform/WholeFile.h"
#include "platform/win32/WideText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

// Longest sleep on a full pipe before writeFrame tries again and asks mayWaitOn whether to go on.
constexpr DWORD WAIT_SLICE_MS = 100;
// Room for a few frames in the pipe before a write has to wait.
constexpr DWORD PIPE_BUFFER_BYTES = 1u << 22;
constexpr std::intptr_t NONE = -1;

HANDLE handleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::string describeExit(DWORD code) { return "ffmpeg failed (exit status " + std::to_string(code) + ")"; }

// A temporary name beside the target that keeps its extension, from which
// ffmpeg picks the container; the file is made, so the name is ours.
std::string makeTemporaryBeside(const std::string& path, std::string& why) {
    static std::mt19937_64 names{std::random_device{}()};
    const std::filesystem::path target(widen(path));
    // A bare file name has no parent path; without the "." the name would begin with a slash and
    // land in the root of the drive.
    const std::wstring folder = target.has_parent_path() ? target.parent_path().wstring() : L".";
    const std::wstring extension = target.extension().wstring();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring name = folder + L"/.moatlight-";
        for (int i = 0; i < 6; ++i) name += L"abcdefghijklmnopqrstuvwxyz0123456789"[names() % 36];
        name += extension;
        // CREATE_NEW fails if the name exists, so testing and claiming it are one step. The handle
        // is closed at once so that ffmpeg can open the file.
        const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                        nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return narrow(name);
        }
        // Only a name clash is worth another try; a missing folder or a refused access would fail
        // the same way each time.
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    why = systemMessage(GetLastError());
    return "";
}

}  // namespace

const char* const VideoRecorder::INSTALL_HINT = "put ffmpeg.exe in a folder on the PATH";

// A recording still open is finished here, which also closes its handles; the reason for a failure
// has nowhere to go.
VideoRecorder::~VideoRecorder() {
    std::string ignored;
    if (child != NONE) finish(ignored);
}

// Takes the first match in PATH order; an empty result means none was found.
std::string VideoRecorder::findFfmpeg() {
    const wchar_t* path = _wgetenv(L"PATH");
    const std::wstring folders = path != nullptr ? path : L"";
    std::size_t start = 0;
    // With "A;B" the folders are A (start becomes 2) and B (start becomes 4, past the size of 3,
    // which ends the loop). A trailing semicolon gives one empty folder, which is skipped.
    while (start <= folders.size()) {
        const std::size_t semicolon = std::min(folders.find(L';', start), folders.size());
        const std::wstring folder = folders.substr(start, semicolon - start);
        start = semicolon + 1;
        if (folder.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / L"ffmpeg.exe";
        // With an error code, a folder that cannot be read counts as no match instead of throwing.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return narrow(candidate.wstring());
    }
    return "";
}

// Refuses devices and the like, since finish replaces the target with another file. A path that
// does not exist yet and a directory both pass this test and are left to canWriteFile.
bool VideoRecorder::canRecordInto(const std::string& path, std::string& why) {
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(widen(path)), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        why = "not a regular file; a video is written into one";
        return false;
    }
    return canWriteFile(path, why, std::filesystem::path(widen(path)).extension().string());
}

// The members child and pipeEnd are set only once ffmpeg runs. Each earlier failure closes the
// pipe ends opened so far and deletes the temporary file.
bool VideoRecorder::start(const std::string& ffmpeg, const std::string& path, int frameWidth, int frameHeight,
                          double fps, std::string& why) {
    videoWidth = frameWidth;
    videoHeight = frameHeight;
    // The temporary file is made in this target's folder, so finish can swap the two without
    // copying between volumes.
    target = followedLinks(path);
    std::string problem;
    temporary = makeTemporaryBeside(target, problem);
    if (temporary.empty()) {
        why = "cannot write the video " + path + " (" + problem + ")";
        return false;
    }
    SECURITY_ATTRIBUTES inherited{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                                  .bInheritHandle = TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, PIPE_BUFFER_BYTES)) {
        why = "cannot make a pipe to ffmpeg";
        DeleteFileW(widen(temporary).c_str());
        return false;
    }
    // Only ffmpeg's end goes to ffmpeg; the demo's end never blocks, so a
    // stopped ffmpeg cannot freeze the window.
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    // With PIPE_NOWAIT a write to a full pipe succeeds with fewer bytes, or none; writeFrame
    // relies on that to notice a full pipe.
    DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
    SetNamedPipeHandleState(writeEnd, &mode, nullptr, nullptr);
    const std::string size = std::to_string(videoWidth) + "x" + std::to_string(videoHeight);
    // Raw video has no header, so pixel format, size and rate must be given before the input. The
    // -y is needed because the temporary file already exists.
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                     "rgba", "-s", size, "-r", formatFixed(fps, 6), "-i", "-", "-an"};
    // yuv420p stores colour at half the width and height, so both must be even. The filter rounds
    // up: 641x361 becomes 642x362.
    if (videoWidth % 2 != 0 || videoHeight % 2 != 0) args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
    args.insert(args.end(), {"-pix_fmt", "yuv420p", temporary});
    // Windows passes one command line, not a list, so each argument is quoted. CreateProcessW may
    // write into this buffer, hence data() on a string that is not const.
    std::wstring command = quotedArgument(widen(ffmpeg));
    for (const std::string& arg : args) command += L" " + quotedArgument(widen(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    // A process group of its own: Ctrl+C in the console reaches only the demo,
    // which then ends the stream so that ffmpeg finishes the file. It dies with
    // the demo (the job), so none is left encoding a file nobody will finish.
    const bool started = CreateProcessW(widen(ffmpeg).c_str(), command.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                                        &process) != 0;
    // Closed whether or not ffmpeg started: while this copy is open the pipe still has a reader,
    // and writes would not fail after ffmpeg exits.
    CloseHandle(readEnd);
    if (!started) {
        CloseHandle(writeEnd);
        DeleteFileW(widen(temporary).c_str());
        why = "cannot start " + ffmpeg;
        return false;
    }
    // Without a job the recording still goes on. The handle must stay open until stopChild,
    // because closing it kills what is in the job.
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(job, process.hProcess);
        jobHandle = reinterpret_cast<std::intptr_t>(job);
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    child = reinterpret_cast<std::intptr_t>(process.hProcess);
    pipeEnd = reinterpret_cast<std::intptr_t>(writeEnd);
    return true;
}

// Asks without waiting and notes the status the first time. Even status 0 is reported as an end
// that came too early.
bool VideoRecorder::ffmpegEnded(std::string& why) {
    if (!childEnded) {
        if (WaitForSingleObject(handleOf(child), 0) != WAIT_OBJECT_0) return false;
        DWORD code = 0;
        GetExitCodeProcess(handleOf(child), &code);
        childStatus = static_cast<int>(code);
        childEnded = true;
    }
    why = childStatus == 0 ? "ffmpeg ended before the video did" : describeExit(static_cast<DWORD>(childStatus));
    return true;
}

// Sends all the bytes or returns false with the reason in why; part of the frame may have gone out
// by then.
bool VideoRecorder::writeFrame(const unsigned char* data, size_t left, const std::function<bool()>& keepWaiting,
                               std::string& why) {
    auto lastProgress = std::chrono::steady_clock::now();
    while (left > 0) {
        DWORD wrote = 0;
        // No write exceeds the pipe's size. A 1920x1080 frame has 8294400 bytes: the first write
        // offers 4194304, and if all are taken the next offers 4100096.
        const auto chunk = static_cast<DWORD>(std::min<size_t>(left, PIPE_BUFFER_BYTES));
        if (!WriteFile(handleOf(pipeEnd), data, chunk, &wrote, nullptr)) {
            // Taken now because later calls may overwrite the last error. It is reported only if
            // ffmpeg has not exited after 50 tries of 20 ms, about a second.
            const std::string error = systemMessage(GetLastError());
            // The pipe closes as ffmpeg exits: give it a moment to be collected, for the real reason.
            for (int tries = 0; tries < 50; ++tries) {
                if (ffmpegEnded(why)) return false;
                Sleep(20);
            }
            why = "ffmpeg stopped taking frames (" + error + ")";
            return false;
        }
        if (wrote > 0) {
            data += wrote;
            left -= wrote;
            // Restarted whenever bytes go through, so it measures a standstill and not the time
            // for the whole frame.
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        // The pipe is full: wait for ffmpeg, a slice at a time.
        if (WaitForSingleObject(handleOf(child), WAIT_SLICE_MS) == WAIT_OBJECT_0 && ffmpegEnded(why)) return false;
        if (!mayWaitOn(lastProgress, keepWaiting, why)) return false;
    }
    return true;
}

// False only when ffmpeg overran the limit and had to be killed; a kill that was asked for returns
// true. The pipe must be closed first, or ffmpeg would go on waiting for frames.
bool VideoRecorder::stopChild(bool killIt) {
    if (child == NONE) return true;
    bool inTime = true;
    if (!childEnded && !killIt) {
        // ffmpeg encodes what is still in the pipe and closes the file; one that
        // takes longer than this is stuck and is killed.
        const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(FINISH_LIMIT).count();
        inTime = WaitForSingleObject(handleOf(child), static_cast<DWORD>(limit)) == WAIT_OBJECT_0;
    }
    if (!inTime || killIt) {
        TerminateProcess(handleOf(child), 1);
        WaitForSingleObject(handleOf(child), INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(handleOf(child), &code);
    if (!childEnded) childStatus = static_cast<int>(code);
    childEnded = true;
    CloseHandle(handleOf(child));
    if (jobHandle != NONE) CloseHandle(handleOf(jobHandle));
    child = jobHandle = NONE;
    return inTime;
}

// A second call returns false and leaves why alone, since stopChild has reset child.
bool VideoRecorder::finish(std::string& why) {
    if (child == NONE) return false;
    // Closing the pipe is the end of input for ffmpeg, which makes it complete the file.
    if (pipeEnd != NONE) CloseHandle(handleOf(pipeEnd));
    pipeEnd = NONE;
    // A broken recording is not waited for: its ffmpeg may be stopped or stuck.
    bool complete = !broken;
    if (!stopChild(broken)) {
        why = "ffmpeg did not finish the file within " + std::to_string(FINISH_LIMIT.count()) + " s";
        complete = false;
    }
    // Each check runs only while the recording still counts as complete, so the first reason found
    // is kept.
    if (complete && childStatus != 0) {
        why = describeExit(static_cast<DWORD>(childStatus));
        complete = false;
    }
    if (complete && written == 0) {
        why = "no frame was recorded";
        complete = false;
    }
    // ReplaceFileW needs an existing target, so for a new video it fails and MoveFileExW does the
    // work.
    const std::wstring from = widen(temporary), to = widen(target);
    // ReplaceFileW keeps a replaced video's attributes and access rights.
    if (complete && !ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                  nullptr) &&
        !MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = "it could not be put in place (" + systemMessage(GetLastError()) + ")";
        complete = false;
    }
    if (!complete) {
        // A broken recording skips the checks above, so why may still be empty here.
        if (broken && why.empty()) why = "the recording stopped";
        DeleteFileW(from.c_str());
    }
    return complete;
}
