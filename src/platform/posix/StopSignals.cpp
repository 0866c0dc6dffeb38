#include "platform/StopSignals.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t requested = 0;
volatile std::sig_atomic_t loopAnswers = 0;
// Written by the handler, read by the waits: a lock-free 64-bit value.
static_assert(sizeof(long) == 8, "the continue time is kept in one word");
volatile long continuedAt = 0;

void writeText(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void onStopSignal(int signal) {
    if (loopAnswers == 0 && signal != SIGPIPE) {
        // Still starting: only async-signal-safe calls, then the default action
        // (SA_RESETHAND put it back), so the exit status says which signal
        // ended the program.
        writeText("Stopped by SIG");
        writeText(sigabbrev_np(signal));
        writeText(" during start-up\n");
        std::raise(signal);
        return;
    }
    requested = signal;
}

void onContinue(int) {
    continuedAt = static_cast<long>(monotonicNowNs());
}

}  // namespace

std::int64_t monotonicNowNs() {
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t lastContinuedNs() { return continuedAt; }

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Back to the default after the first one; system calls resume where they were.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    // A closed pipe keeps its handler: every later write to it fails with EPIPE
    // instead of killing the program before it has written its files.
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
    action.sa_handler = onContinue;
    sigaction(SIGCONT, &action, nullptr);
}

void stopSignalsReachTheLoop() { loopAnswers = 1; }

int stopSignal() { return requested; }

const char* stopSignalName(int signal) { return sigabbrev_np(signal); }
