#pragma once

// The GL's own account of what went wrong (KHR_debug): installed on the current
// context, it counts every message of the error type and shows the first ones
// on standard error with their text.
namespace gldebug {

// False when the context offers no debug output.
bool install();
int errorCount();
int messageCount();  // every message, errors included
void resetCounts();

}  // namespace gldebug
