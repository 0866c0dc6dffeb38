/*
 * Reports the process's memory in kilobytes and gives freed heap memory back to the system.
 */
#include "platform/ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

long residentKilobytes() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages >> resident)) return 0;
    // statm counts pages: 500 pages of 4096 bytes give 2000.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long heapKilobytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
}

void returnFreedMemory() { malloc_trim(0); }
