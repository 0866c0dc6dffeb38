#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Work that may crash or hang, such as a third-party parser meeting a damaged
// file, is tried first in a child process: only the child dies, and the
// caller learns how it ended. On POSIX the child is a fork of the caller; on
// Windows, which cannot copy a running process, it is the program started
// again for a work registered by name. The child must not touch the GL or any state the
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
    // Starts the registered work of that name with its argument in a child:
    // the form that works on every system.
    IsolatedTrial(const std::string& workName, const std::string& argument);
    IsolatedTrial(const IsolatedTrial&) = delete;
    IsolatedTrial& operator=(const IsolatedTrial&) = delete;
    ~IsolatedTrial();

    // Waits until the child ends or limit has passed since the start (then it is killed).
    IsolatedOutcome finish(std::chrono::milliseconds limit);

private:
    std::intptr_t child = -1;  // a process id, or a Windows process handle
    std::intptr_t group = -1;  // Windows: the job the child dies with
    std::chrono::steady_clock::time_point started;
    IsolatedOutcome outcome;
    bool finished = false;
};

// Starts work in a child and waits for it.
IsolatedOutcome runIsolated(const std::function<bool()>& work, std::chrono::milliseconds limit);

// Work a child can do by name, with one text argument (a file's path, say).
using NamedWork = bool (*)(const std::string& argument);
void registerIsolatedWork(const std::string& name, NamedWork work);
// The registered work of that name, or nullptr.
NamedWork findIsolatedWork(const std::string& name);

// Called first in main by every program that starts named trials: a process
// started as such a child does the work and gives its exit code; any other
// gets nothing and runs on.
std::optional<int> runIsolatedWorkIfAsked(int argc, char** argv);
