#pragma once

#include <chrono>
#include <functional>
#include <string>

// Work that may crash or hang, such as a third-party parser meeting a damaged
// file, is tried first in a forked child process: only the child dies, and the
// caller learns how it ended. The child must not touch the GL or any state the
// caller needs to see changed; it reports a single yes or no.
struct IsolatedOutcome {
    enum class Kind {
        Succeeded,    // the work returned true
        Failed,       // the work returned false
        Crashed,      // the child ended by a signal or an unexpected exit
        TimedOut,     // the child was still at work at the limit and was killed
        NotIsolated,  // no child could be started; nothing was run
    };
    Kind kind = Kind::NotIsolated;
    int signal = 0;  // for Crashed by a signal
    int exitCode = 0;  // for Crashed by an unexpected exit

    // "crashed (signal 11, Segmentation fault)", "did not finish within 30 s", …
    std::string describe() const;
};

// A trial started now and collected later, so that the caller can do other
// work while the child runs on another core.
class IsolatedTrial {
public:
    // Starts work in a child; when no child can be started, nothing runs and
    // finish reports NotIsolated.
    explicit IsolatedTrial(const std::function<bool()>& work);
    IsolatedTrial(const IsolatedTrial&) = delete;
    IsolatedTrial& operator=(const IsolatedTrial&) = delete;
    ~IsolatedTrial();

    // Waits until the child ends or limit has passed since the start (then it is killed).
    IsolatedOutcome finish(std::chrono::milliseconds limit);

private:
    int child = -1;
    std::chrono::steady_clock::time_point started;
    IsolatedOutcome outcome;
    bool finished = false;
};

// Starts work in a child and waits for it.
IsolatedOutcome runIsolated(const std::function<bool()>& work, std::chrono::milliseconds limit);
