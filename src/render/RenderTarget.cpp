/*
 * Makes, checks and frees the textures and framebuffers that the render passes draw into. A create
 * method binds its own framebuffer, attaches textures from createTargetTexture and ends with
 * finishTarget, which checks whatever framebuffer is bound then. fittedSide bounds a side length
 * beforehand.
 */
#include "render/RenderTarget.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>

// Resetting the whole struct matters to callers: bloomPass and resize compare framebuffer with 0
// to tell whether a target exists.
void RenderTarget::release() {
    const GLuint textures[] = {colour, colour2, depth};
    glDeleteTextures(3, textures);  // names of 0 are ignored
    glDeleteFramebuffers(1, &framebuffer);
    *this = RenderTarget{};
}

unsigned int createTargetTexture(int width, int height, const TextureSetup& setup, const float* border) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // With null data this only allocates, so GL_FLOAT describes no pixels.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(setup.internalFormat), width, height, 0, setup.format, GL_FLOAT,
                 nullptr);
    if (border != nullptr) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setup.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setup.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, setup.minFilter);
    // Still bound on return: createSceneTarget builds mipmaps and createShadowTarget sets the
    // compare mode on it.
    return texture;
}

int finishTarget() {
    int result = 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "Incomplete Framebuffer status.\n" << std::flush;
        // Callers combine results with |=, so one failure survives later successes.
        result = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return result;
}

int largestTargetSide() {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A query that leaves its 0 still yields a side of 1.
    return std::max(1, std::min({texture, renderbuffer, viewport[0], viewport[1]}));
}

int fittedSide(int wanted, const char* what) {
    const int largest = largestTargetSide();
    if (wanted <= largest) return wanted;
    // Once per size: a window resized back and forth repeats nothing.
    static std::set<std::string> said;
    const std::string line = std::string("Warning: ") + what + " of " + std::to_string(wanted) +
                             " pixels a side is more than this GL makes; it is made " + std::to_string(largest);
    // The text is the key, so the same size for another target is reported too.
    if (said.insert(line).second) std::cerr << line << std::endl;
    return largest;
}
