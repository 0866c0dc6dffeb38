#pragma once

// SIGINT, SIGTERM, SIGHUP and SIGPIPE ask the program to stop instead of
// killing it: the frame loop ends after the frame it is in, and what the run
// measured or recorded is still written. A second signal of the same kind
// kills as usual, so a program that no longer reaches its loop can still be
// stopped (SIGPIPE excepted: each later write to the pipe fails instead).
void installStopSignals();
// The signal that asked to stop, or 0.
int stopSignal();
