// The off-screen targets of a frame: the shadow map, the scene image and the
// blur pair.
#include <GL/glew.h>

#include <algorithm>
#include <iterator>
#include <iostream>

#include "objects/GTextureCache.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"

namespace {

struct TextureSetup {
    GLenum internalFormat;
    GLenum format;
    GLint wrap;
    GLint minFilter;
};

// An unsized texture of the given base format with its wrap and filter modes.
GLuint createTexture(GLsizei width, GLsizei height, const TextureSetup& setup, const float* border = nullptr) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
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
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return result;
}

}  // namespace

int GScene::createShadowTarget() {
    shadowWidth = shadowHeight = quality.shadowMapSize;
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    const float white[4] = {1, 1, 1, 1};
    const GLsizei w = static_cast<GLsizei>(shadowWidth), h = static_cast<GLsizei>(shadowHeight);
    // 16 bits of depth: the same shadows as the driver's 32-bit choice (the
    // reference frames agree), at half the memory and half the time to allocate.
    shadowDepthTexture =
        createTexture(w, h, {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_CLAMP_TO_BORDER, GL_LINEAR}, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepthTexture, 0);
    // The shadow pass writes depth only: no colour image to fill, clear or keep
    // (an 8192 x 8192 colour texture would cost 256 MB and a clear per frame).
    shadowColorTexture = 0;
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    return finishTarget();
}

int GScene::createSceneTarget() {
    glGenFramebuffers(1, &sceneFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer);
    // The window's size, or a fraction of it on a lower quality; the bloom
    // stretches it over the window.
    const int divisor = std::max(1, quality.sceneImageDivisor);
    sceneWidth = static_cast<unsigned int>(std::max(1, windowWidth / divisor));
    sceneHeight = static_cast<unsigned int>(std::max(1, windowHeight / divisor));
    const GLsizei w = static_cast<GLsizei>(sceneWidth), h = static_cast<GLsizei>(sceneHeight);
    sceneColorTexture = createTexture(w, h, {GL_RGBA, GL_RGBA, GL_MIRRORED_REPEAT, GL_LINEAR_MIPMAP_LINEAR});
    glGenerateMipmap(GL_TEXTURE_2D);
    sceneDepthTexture = createTexture(w, h,
                                      {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_MIRRORED_REPEAT, GL_LINEAR});
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneDepthTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColorTexture, 0);
    int result = finishTarget();
    finalFramebuffer = finalColorTexture = 0;
    if (divisor > 1) {
        // The final pass's filter then runs on the scene image's pixels, not
        // on the window's (a quarter of them at half size); the blit that
        // stretches the result is far cheaper than the filter.
        glGenFramebuffers(1, &finalFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, finalFramebuffer);
        finalColorTexture = createTexture(w, h, {GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE, GL_LINEAR});
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, finalColorTexture, 0);
        result |= finishTarget();
    }
    return result;
}

int GScene::createBlurTarget() {
    blurWidth = blurHeight = quality.blurImageSize;
    glGenFramebuffers(1, &blurFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, blurFramebuffer);
    const GLsizei w = static_cast<GLsizei>(blurWidth), h = static_cast<GLsizei>(blurHeight);
    blurTextureA = createTexture(w, h, {GL_RGBA, GL_RGBA, GL_MIRRORED_REPEAT, GL_LINEAR});
    blurTextureB = createTexture(w, h, {GL_RGBA, GL_RGBA, GL_MIRRORED_REPEAT, GL_LINEAR});
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTextureA, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, blurTextureB, 0);
    return finishTarget();
}

int GScene::recreateRenderTargets() {
    const GLuint framebuffers[] = {shadowFramebuffer, sceneFramebuffer, finalFramebuffer, blurFramebuffer};
    const GLuint textures[] = {shadowDepthTexture, shadowColorTexture, sceneColorTexture, sceneDepthTexture,
                               finalColorTexture,  blurTextureA,       blurTextureB};
    glDeleteFramebuffers(static_cast<GLsizei>(std::size(framebuffers)), framebuffers);
    glDeleteTextures(static_cast<GLsizei>(std::size(textures)), textures);
    shadowColorTexture = 0;
    int result = createShadowTarget() | createSceneTarget() | createBlurTarget();
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) water->createWaterTargets();
    }
    GTextureCache::instance()->setAnisotropicFiltering(quality.anisotropicFiltering);
    // The next frame draws every image, and the turns start again from it.
    waterImagesFilled = shadowMapFilled = false;
    waterFrame = shadowFrame = 0;
    return result;
}
