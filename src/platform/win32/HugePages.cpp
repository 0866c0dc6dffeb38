#include "platform/HugePages.h"

// Windows gives large pages only to a user holding the "lock pages in memory"
// right, never by a setting of the allocator: the program runs as started.
void restartWithHugePages(char**) {}
