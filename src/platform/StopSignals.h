#pragma once

#include <cstdint>

// SIGINT, SIGTERM, SIGHUP and SIGPIPE ask the program to stop instead of
// killing it: the frame loop ends after the frame it is in, and what the run
// measured or recorded is still written. A second signal of the same kind
// kills as usual, so a program that no longer reaches its loop can still be
// stopped (SIGPIPE excepted: each later write to the pipe fails instead).
// Until the frame loop takes over (stopSignalsReachTheLoop), nothing has been
// made that a stop could keep: SIGINT, SIGTERM and SIGHUP then end the
// program at once, whatever it waits for, with one line on standard error.
void installStopSignals();
// From here on a stop signal is a request the frame loop answers.
void stopSignalsReachTheLoop();
// The signal that asked to stop, or 0. On Windows, Ctrl+C is SIGINT,
// Ctrl+Break SIGBREAK, and closing the console or ending the session SIGTERM.
int stopSignal();
// The signal's short name ("INT", "TERM", …).
const char* stopSignalName(int signal);

// The monotonic clock's reading (ns) when the program last continued after it
// was stopped (Ctrl-Z, SIGSTOP), or 0: waits with a limit count from there, so
// that time spent stopped never counts against them.
std::int64_t lastContinuedNs();
// The monotonic clock now, in ns, as lastContinuedNs reads it.
std::int64_t monotonicNowNs();
