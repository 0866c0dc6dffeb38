#pragma once

// What a running demo holds: its resident memory and the GL objects alive in
// its context, so that a long run can show that neither grows.
struct GlResourceCounts {
    long residentKb = 0;
    long heapKb = 0;  // what malloc has handed out and not had back, over all arenas
    int textures = 0;
    int buffers = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int programs = 0;
    int shaders = 0;
};

// GL names are small numbers handed out in order; every name up to maxName is
// asked about, which takes a few milliseconds.
GlResourceCounts countGlResources(unsigned maxName = 20000);
