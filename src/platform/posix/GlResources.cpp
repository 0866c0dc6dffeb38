/*
 * Takes a snapshot of the process's memory and of the OpenGL objects alive among the names 1 to
 * maxName. It needs a current context with GLEW initialised.
 */
#include "platform/GlResources.h"

#include <GL/glew.h>

#include <malloc.h>

#include <fstream>

#include <unistd.h>

namespace {

long residentKilobytes() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

GlResourceCounts countGlResources(unsigned maxName) {
    GlResourceCounts counts;
    counts.residentKb = residentKilobytes();
    const struct mallinfo2 heap = mallinfo2();
    counts.heapKb = static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
    // Name 0 is no object. Textures and buffers are numbered separately, so one number can count
    // under both; a texture name generated but not yet bound does not count.
    for (GLuint name = 1; name <= maxName; ++name) {
        counts.textures += glIsTexture(name) ? 1 : 0;
        counts.buffers += glIsBuffer(name) ? 1 : 0;
        counts.framebuffers += glIsFramebuffer(name) ? 1 : 0;
        counts.renderbuffers += glIsRenderbuffer(name) ? 1 : 0;
        counts.programs += glIsProgram(name) ? 1 : 0;
        counts.shaders += glIsShader(name) ? 1 : 0;
    }
    return counts;
}
