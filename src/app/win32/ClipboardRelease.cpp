#include "app/ClipboardRelease.h"

// Windows keeps what was copied itself: nothing at the exit waits on another
// program to take it.
void rememberClipboardOwner() {}

void releaseClipboard() {}
