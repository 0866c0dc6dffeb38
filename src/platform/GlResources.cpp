/*
 * Takes a snapshot of memory use and live GL objects by probing every name; the GL context must be
 * current.
 */
#include "platform/GlResources.h"

#include <GL/glew.h>

#include "platform/ProcessMemory.h"

GlResourceCounts countGlResources(unsigned maxName) {
    GlResourceCounts counts;
    counts.residentKb = residentKilobytes();
    counts.heapKb = heapKilobytes();
    // Starts at 1, since 0 names no object. A generated texture name counts once it has been
    // bound.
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
