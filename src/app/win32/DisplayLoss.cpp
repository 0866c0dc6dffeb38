#include "app/DisplayLoss.h"

// Windows draws without a display server that could go away: a session that
// ends closes the window or sends the console's close event, which the stop
// requests answer. Nothing here ever calls keep.
void watchForDisplayLoss() {}

void whenDisplayIsLost(std::function<void()>) {}

// A Windows desktop is always there to open a window on.
std::string missingDisplayAdvice() { return ""; }
