#pragma once

#include <optional>
#include <string>

// Large blocks in 2 MB pages. The sky's faces and the shadow map are hundreds
// of megabytes that the GL driver allocates and fills at start-up; each fresh
// 4 KB page costs the system a fault, which was about a third of start-up on a
// software renderer. Where the system hands out huge pages on request
// (transparent huge pages in "madvise" mode), the C library asks for them for
// its large blocks when its tunable glibc.malloc.hugetlb is 1; it reads its
// tunables at process start only, so the program starts itself once more
// with it set.

// The GLIBC_TUNABLES value to start again with, or nothing when there is no
// need: huge pages are not handed out on request (`thpMode` is the content of
// /sys/kernel/mm/transparent_hugepage/enabled, the mode in brackets), or the
// tunables (`tunables`, null when unset) already say how to use them.
std::optional<std::string> tunablesForHugePages(const std::string& thpMode, const char* tunables);

// Starts the program again (the same executable and arguments) with the
// tunable set where it helps; returns only where it did not.
void restartWithHugePages(char** argv);
