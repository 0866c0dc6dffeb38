#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/IsolatedRun.h"

using namespace std::chrono_literals;
using Kind = IsolatedOutcome::Kind;

TEST(IsolatedRun, EveryEndingOfTheChildIsTold) {
    struct Case {
        const char* what;
        std::function<bool()> work;
        Kind kind;
        int signal;
        int exitCode;
    };
    const Case cases[] = {
        {"returns true", [] { return true; }, Kind::Succeeded, 0, 0},
        {"returns false", [] { return false; }, Kind::Failed, 0, 0},
        {"segmentation fault", [] { return std::raise(SIGSEGV) == 0; }, Kind::Crashed, SIGSEGV, 0},
        {"abort", [] { std::abort(); return true; }, Kind::Crashed, SIGABRT, 0},
        {"exits by itself", [] { _exit(7); return true; }, Kind::Crashed, 0, 7},
    };
    for (const Case& c : cases) {
        const IsolatedOutcome outcome = runIsolated(c.work, 10s);
        EXPECT_EQ(outcome.kind, c.kind) << c.what << ": " << outcome.describe();
        EXPECT_EQ(outcome.signal, c.signal) << c.what;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.what;
    }
    EXPECT_EQ(runIsolated([] { return std::raise(SIGSEGV) == 0; }, 10s).describe(),
              "crashed (signal 11, Segmentation fault)");
}

TEST(IsolatedRun, AChildStillAtWorkAtTheLimitIsStopped) {
    const auto start = std::chrono::steady_clock::now();
    const IsolatedOutcome outcome = runIsolated([] { for (;;) pause(); return true; }, 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(outcome.kind, Kind::TimedOut);
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
}

TEST(IsolatedRun, TheChildChangesNothingInTheCaller) {
    int counter = 0;
    EXPECT_EQ(runIsolated([&] { counter = 41; return true; }, 10s).kind, Kind::Succeeded);
    EXPECT_EQ(counter, 0);
}

TEST(IsolatedRun, TrialsRunSideBySideAndTheTimeLimitCountsFromTheStart) {
    IsolatedTrial first([] { usleep(200000); return true; });
    IsolatedTrial second([] { usleep(200000); return false; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(first.finish(10s).kind, Kind::Succeeded);
    EXPECT_EQ(second.finish(10s).kind, Kind::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 390ms);  // not one after the other
    EXPECT_EQ(second.finish(10s).kind, Kind::Failed);  // asked again: the same answer
}

// A trial collected after its limit has already passed is stopped at once: the
// limit counts from the trial's start, not from the call to finish.
TEST(IsolatedRun, ALimitPassedBeforeFinishStopsTheTrialAtOnce) {
    IsolatedTrial trial([] { for (;;) pause(); return true; });
    std::this_thread::sleep_for(1500ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(trial.finish(1s).kind, Kind::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);  // not a second more
}

namespace {
// Whether the process is gone (or only a zombie nobody has collected yet).
bool processEnded(pid_t pid) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return true;
    int number = 0;
    char name[256] = {};
    char state = '?';
    const int read = std::fscanf(stat, "%d %255s %c", &number, name, &state);
    std::fclose(stat);
    return read == 3 && (state == 'Z' || state == 'X');
}
}  // namespace

// A program killed while its trial still reads (a pipe that never ends, say)
// takes the trial with it instead of leaving it blocked for ever.
TEST(IsolatedRun, TheTrialDiesWithTheProgram) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t program = fork();
    if (program == 0) {
        const int out = fds[1];
        IsolatedTrial trial([out] {
            const pid_t self = getpid();
            if (write(out, &self, sizeof self) != sizeof self) return false;
            for (;;) pause();
        });
        for (;;) pause();  // killed below, with the trial still at work
    }
    close(fds[1]);
    pid_t trial = 0;
    ASSERT_EQ(read(fds[0], &trial, sizeof trial), static_cast<ssize_t>(sizeof trial));
    close(fds[0]);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!processEnded(trial) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(processEnded(trial)) << "the trial " << trial << " outlived its program";
    if (!processEnded(trial)) kill(trial, SIGKILL);
}

namespace {
bool answersYes(const std::string& argument) { return argument == "yes"; }
}  // namespace

// The form every system can start: a registered work by name, its argument
// reaching the child whole.
TEST(IsolatedRun, ANamedWorkGetsItsArgument) {
    registerIsolatedWork("answer", answersYes);
    EXPECT_EQ(IsolatedTrial("answer", "yes").finish(10s).kind, Kind::Succeeded);
    EXPECT_EQ(IsolatedTrial("answer", "no").finish(10s).kind, Kind::Failed);
    EXPECT_EQ(IsolatedTrial("nobody registered this", "yes").finish(10s).kind, Kind::Failed);
    EXPECT_EQ(runIsolatedWorkIfAsked(0, nullptr), std::nullopt);  // a fork needs no start again
}
