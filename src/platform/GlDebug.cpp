/*
 * Counts the GL's debug messages through a callback and prints the first errors. The counters are
 * shared by the whole program, and resetting them lets another ten errors be printed.
 */
#include "platform/GlDebug.h"

#include <GL/glew.h>

#include <iostream>

namespace gldebug {
namespace {

constexpr int ERRORS_SHOWN = 10;
int errors = 0;
int messages = 0;

void GLAPIENTRY onMessage(GLenum, GLenum type, GLuint id, GLenum severity, GLsizei, const GLchar* text, const void*) {
    ++messages;
    if (type != GL_DEBUG_TYPE_ERROR) return;
    // Errors past the limit are still counted.
    if (++errors <= ERRORS_SHOWN) {
        std::cerr << "GL error " << id << (severity == GL_DEBUG_SEVERITY_HIGH ? " (high)" : "") << ": " << text
                  << std::endl;
    }
}

}  // namespace

bool install() {
    if (glDebugMessageCallback == nullptr) return false;
    glEnable(GL_DEBUG_OUTPUT);
    // Reported in the call that caused it, so a debugger's stack shows the culprit.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onMessage, nullptr);
    // Switches on every source, type and severity; low-severity messages are off by default and
    // would be missing from messageCount.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    return true;
}

int errorCount() { return errors; }
int messageCount() { return messages; }
void resetCounts() { errors = messages = 0; }

}  // namespace gldebug
