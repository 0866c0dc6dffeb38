/*
 * Reports the process's working set and its used C runtime heap in kilobytes, and asks the runtime
 * to give unused heap memory back.
 */
#include "platform/ProcessMemory.h"

#include <windows.h>
#include <malloc.h>
#include <psapi.h>

long residentKilobytes() {
    PROCESS_MEMORY_COUNTERS counters {};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<long>(counters.WorkingSetSize / 1024);
}

long heapKilobytes() {
    _HEAPINFO entry {};
    std::size_t used = 0;
    // Free blocks are visited too, but not added.
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) used += entry._size;
    }
    return static_cast<long>(used / 1024);
}

void returnFreedMemory() { _heapmin(); }
