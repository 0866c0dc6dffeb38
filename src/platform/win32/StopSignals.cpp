#include "platform/StopSignals.h"
#include "platform/win32/ConsoleEvents.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<int> requested{0};
std::atomic<bool> loopAnswers{false};

int signalFor(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGBREAK;
        default: return SIGTERM;  // the console closed, the user logged off, the system shuts down
    }
}

}  // namespace

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI answerConsoleEvent(DWORD event) {
    const int signal = signalFor(event);
    if (!loopAnswers) {
        // Still starting: nothing made yet that a stop could keep.
        std::fprintf(stderr, "Stopped by SIG%s during start-up\n", stopSignalName(signal));
        std::fflush(stderr);
        ExitProcess(static_cast<UINT>(128 + signal));
    }
    // A second request of the same kind ends the program as the system would.
    if (requested.exchange(signal) == signal) return FALSE;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process when this handler returns: wait here
        // (at most the few seconds it allows) while the loop writes its files.
        for (;;) Sleep(INFINITE);
    }
    return TRUE;
}

std::int64_t monotonicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A Windows console program is never stopped and continued.
std::int64_t lastContinuedNs() { return 0; }

void installStopSignals() { SetConsoleCtrlHandler(answerConsoleEvent, TRUE); }

void stopSignalsReachTheLoop() { loopAnswers = true; }

int stopSignal() { return requested; }

const char* stopSignalName(int signal) {
    switch (signal) {
        case SIGINT: return "INT";
        case SIGBREAK: return "BREAK";
        case SIGTERM: return "TERM";
        default: return "?";
    }
}
