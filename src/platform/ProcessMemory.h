#pragma once

// What the running program holds in memory, in kB (0 when the system cannot say).

// Its resident set: the pages in memory now.
long residentKilobytes();

// What the C library's heap has handed out and not had back, over all arenas.
long heapKilobytes();

// Hands the heap's freed blocks back to the system, so that they do not add to
// the resident set's peak.
void returnFreedMemory();
