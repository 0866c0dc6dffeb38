/*
 * Makes, checks and deletes the GL objects of an off-screen target. A creator binds its
 * framebuffer and attaches textures from createTargetTexture. It then calls finishTarget, which
 * checks whichever framebuffer is bound at that moment.
 */
#include "render/RenderTarget.h"

#include <GL/glew.h>

#include <iostream>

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
    // The null pointer reserves storage only, so GL_FLOAT converts nothing here and the contents
    // are undefined until something is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(setup.internalFormat), width, height, 0, setup.format, GL_FLOAT,
                 nullptr);
    if (border != nullptr) glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setup.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setup.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, setup.minFilter);
    return texture;
}

int finishTarget() {
    int result = 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::cout << "Incomplete Framebuffer status.\n" << std::flush;
        result = 1;
    }
    // Unbound on failure too, so later drawing goes to the window again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return result;
}
