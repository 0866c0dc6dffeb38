#include "platform/IsolatedRun.h"

// Windows cannot copy a running process: the work given here as a function
// has no child to run in, so every trial reports NotIsolated and the caller
// does the work in the program itself (as it does wherever no child starts).

std::string IsolatedOutcome::describe() const {
    switch (kind) {
        case Kind::Succeeded: return "succeeded";
        case Kind::Failed: return "failed";
        case Kind::Crashed: return "crashed (exit code " + std::to_string(exitCode) + ")";
        case Kind::TimedOut: return "did not finish in time and was stopped";
        case Kind::NotIsolated: return "could not be run in a separate process";
    }
    return "";
}

IsolatedTrial::IsolatedTrial(const std::function<bool()>&) : started(std::chrono::steady_clock::now()) {}

IsolatedTrial::~IsolatedTrial() = default;

IsolatedOutcome IsolatedTrial::finish(std::chrono::milliseconds) {
    finished = true;
    return outcome;
}

IsolatedOutcome runIsolated(const std::function<bool()>& work, std::chrono::milliseconds limit) {
    IsolatedTrial trial(work);
    return trial.finish(limit);
}
