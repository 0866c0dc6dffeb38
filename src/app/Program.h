#pragma once

#include "app/LaunchOptions.h"

// The program: start-up, then one frame after another until Escape, a stop
// signal or the frame limit of the options. Returns the process exit code:
// 0; 1 when a file it was asked to write was not written; 2 for a start
// viewpoint the flight does not have; 128 + the signal when one stopped it;
// 999 when start-up failed.
int runProgram(const LaunchOptions& options);
