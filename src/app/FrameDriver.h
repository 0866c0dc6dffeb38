#pragma once

#include "app/LaunchOptions.h"

// The program: start-up, then one frame after another until Escape (or the
// frame limit of the options). Returns the process exit code: 0, or 999 when
// start-up failed.
int runProgram(const LaunchOptions& options);
