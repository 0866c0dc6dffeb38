#include "platform/IsolatedRun.h"

#include "platform/StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Exit codes of the child; anything else (a sanitizer's report, say) counts as a crash.
constexpr int CHILD_SUCCEEDED = 0;
constexpr int CHILD_FAILED = 3;

void restoreDefaultCrashHandling() {
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(signal, SIG_DFL);
}

IsolatedOutcome outcomeOf(int status) {
    IsolatedOutcome outcome;
    if (WIFSIGNALED(status)) {
        outcome.kind = IsolatedOutcome::Kind::Crashed;
        outcome.signal = WTERMSIG(status);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_SUCCEEDED) {
        outcome.kind = IsolatedOutcome::Kind::Succeeded;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == CHILD_FAILED) {
        outcome.kind = IsolatedOutcome::Kind::Failed;
    } else {
        outcome.kind = IsolatedOutcome::Kind::Crashed;
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return outcome;
}

}  // namespace

std::string IsolatedOutcome::describe() const {
    switch (kind) {
        case Kind::Succeeded: return "succeeded";
        case Kind::Failed: return "failed";
        case Kind::Crashed:
            if (signal != 0) return "crashed (signal " + std::to_string(signal) + ", " + strsignal(signal) + ")";
            return "crashed (exit code " + std::to_string(exitCode) + ")";
        case Kind::TimedOut: return "did not finish in time and was stopped";
        case Kind::NotIsolated: return "could not be run in a separate process";
    }
    return "";
}

IsolatedTrial::IsolatedTrial(const std::function<bool()>& work) : started(std::chrono::steady_clock::now()) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child dies with the program (strictly: with the thread that started
        // it, so trials start on the main thread), whatever ends it: a trial blocked in
        // a read must not stay behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(CHILD_FAILED);
        // Die quietly by the signal instead of running the caller's crash handlers;
        // _exit keeps the caller's buffered output and exit handlers out of the child.
        restoreDefaultCrashHandling();
        _exit(work() ? CHILD_SUCCEEDED : CHILD_FAILED);
    }
    child = pid;  // -1 when no child could be started
}

IsolatedTrial::IsolatedTrial(const std::string& workName, const std::string& argument)
    : IsolatedTrial([work = findIsolatedWork(workName), argument] { return work != nullptr && work(argument); }) {}

// A fork needs no program started again.
std::optional<int> runIsolatedWorkIfAsked(int, char**) { return std::nullopt; }

IsolatedTrial::~IsolatedTrial() {
    // A trial nobody collected is not left running or as a zombie.
    if (!finished && child > 0) {
        kill(static_cast<pid_t>(child), SIGKILL);
        int status = 0;
        waitpid(static_cast<pid_t>(child), &status, 0);
    }
}

IsolatedOutcome IsolatedTrial::finish(std::chrono::milliseconds limit) {
    if (finished || child <= 0) return outcome;
    finished = true;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(static_cast<pid_t>(child), &status, WNOHANG);
        if (ended == static_cast<pid_t>(child)) return outcome = outcomeOf(status);
        if (ended < 0 && errno != EINTR) return outcome;
        // The limit counts the time the program ran: stopped (Ctrl-Z) and
        // continued, it counts again from the continue.
        const std::int64_t startedNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(started.time_since_epoch()).count();
        const std::int64_t fromNs = std::max(startedNs, lastContinuedNs());
        const auto ranFor = std::chrono::nanoseconds(monotonicNowNs() - fromNs);
        if (ranFor >= limit) {
            kill(static_cast<pid_t>(child), SIGKILL);
            waitpid(static_cast<pid_t>(child), &status, 0);
            outcome.kind = IsolatedOutcome::Kind::TimedOut;
            return outcome;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

IsolatedOutcome runIsolated(const std::function<bool()>& work, std::chrono::milliseconds limit) {
    IsolatedTrial trial(work);
    return trial.finish(limit);
}
