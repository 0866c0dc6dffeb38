// The post-processing passes: the scene image's highlights shrunk and blurred,
// then the final picture (the scene image, anti-aliased, with the blurred
// highlights added) onto the window.
#include <GL/glew.h>

#include <algorithm>

#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

namespace {

// A clip-space quad with one texture coordinate per corner.
void drawScreenQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

void bindIfTexture(GLenum unit, GLuint texture) {
    if (glIsTexture(texture)) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

// The scene image as the final pass reads it: its own level only, filtered
// linearly. The texture's own filter keeps its mipmap chain for the blur's
// first pass; read through that filter, the anti-aliasing filter's four
// in-between taps cost a software renderer about a fifth more.
GLuint levelZeroSampler() {
    static GLuint sampler = 0;
    if (sampler == 0 || glIsSampler(sampler) == GL_FALSE) {
        glGenSamplers(1, &sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamped, not mirrored: llvmpipe filters clamped 8-bit images on a
        // faster path (the final pass 10-15 % quicker); the picture differs by
        // a step of rounding, and where a tap reaches past the border.
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return sampler;
}

}  // namespace

int GScene::blurPass(const FrameContext&, FrameStatistics&) {
    glBindFramebuffer(GL_FRAMEBUFFER, blurTarget.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(blurTarget.width), static_cast<GLsizei>(blurTarget.height));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT);
    blur(sceneTarget.colour);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

int GScene::bloomPass(const FrameContext&, FrameStatistics&) {
    if (finalTarget.framebuffer == 0) {
        glViewport(0, 0, windowWidth, windowHeight);
        bloom(sceneTarget.colour, blurTarget.colour);
        return 0;
    }
    const GLint w = static_cast<GLint>(finalTarget.width), h = static_cast<GLint>(finalTarget.height);
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget.framebuffer);
    glViewport(0, 0, w, h);
    bloom(sceneTarget.colour, blurTarget.colour);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, finalTarget.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    return 0;
}

int GScene::createBlurTarget() {
    blurTarget.width = blurTarget.height = quality.blurImageSize;
    glGenFramebuffers(1, &blurTarget.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, blurTarget.framebuffer);
    const int size = static_cast<int>(quality.blurImageSize);
    // Half floats as the scene image: the highlights brighter than white keep their strength.
    blurTarget.colour = createTargetTexture(size, size, {GL_RGBA16F, GL_RGBA, GL_CLAMP_TO_EDGE, GL_LINEAR});
    blurTarget.colour2 = createTargetTexture(size, size, {GL_RGBA16F, GL_RGBA, GL_CLAMP_TO_EDGE, GL_LINEAR});
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, blurTarget.colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, blurTarget.colour2, 0);
    return finishTarget();
}

int GScene::createFinalTarget() {
    // Only where the scene image is smaller than the window: the final pass's
    // filter then runs on the scene image's pixels, not on the window's (a
    // quarter of them at half size); the blit that stretches the result is far
    // cheaper than the filter.
    const int divisor = std::max(1, quality.sceneImageDivisor);
    if (divisor == 1) return 0;
    const int w = std::max(1, windowWidth / divisor), h = std::max(1, windowHeight / divisor);
    finalTarget.width = static_cast<unsigned int>(w);
    finalTarget.height = static_cast<unsigned int>(h);
    glGenFramebuffers(1, &finalTarget.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, finalTarget.framebuffer);
    finalTarget.colour = createTargetTexture(w, h, {GL_RGBA, GL_RGBA, GL_CLAMP_TO_EDGE, GL_LINEAR});
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, finalTarget.colour, 0);
    return finishTarget();
}

int GScene::blur(unsigned int source) {
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::BLUR);
    if (shader == nullptr) return 0;
    registry->beginShader(effect_keys::BLUR);
    int pass = 0;
    unsigned int current = source;
    GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    while (shader->nextPass()) {
        glBindTexture(GL_TEXTURE_2D, 0);
        shader->setPassState();
        // Pass 0 shrinks the scene image into A, pass 1 blurs A into B, pass 2 B into A;
        // later passes keep the last routing.
        if (pass == 0) {
            drawBuffer = GL_COLOR_ATTACHMENT0;
            current = source;
        } else if (pass == 1) {
            drawBuffer = GL_COLOR_ATTACHMENT1;
            current = blurTarget.colour;
        } else if (pass == 2) {
            drawBuffer = GL_COLOR_ATTACHMENT0;
            current = blurTarget.colour2;
        }
        glDrawBuffer(drawBuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        bindIfTexture(GL_TEXTURE0, current);
        if (pass == 0) glGenerateMipmap(GL_TEXTURE_2D);
        shader->setTexture("ColorMap", current);
        drawScreenQuad();
        shader->resetPassState();
        ++pass;
    }
    registry->endShader(effect_keys::BLUR);
    return 0;
}

int GScene::bloom(unsigned int sceneImage, unsigned int blurredImage) {
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::BLOOM);
    if (shader == nullptr) return 0;
    registry->beginShader(effect_keys::BLOOM);
    // Without anti-aliasing a technique that reads the scene image as it is: a
    // uniform switch inside one program would still cost the filter on a
    // software renderer, which runs both sides of every branch.
    if ((flags & SCENE_NO_ANTIALIASING) != 0) shader->useTechnique("BloomPlain");
    shader->setFloat("BloomIntensity", look.bloomStrength);
    shader->setFloat("Exposure", look.exposure);
    while (shader->nextPass()) {
        shader->setPassState();
        glEnable(GL_TEXTURE_2D);
        bindIfTexture(GL_TEXTURE0, sceneImage);
        bindIfTexture(GL_TEXTURE1, blurredImage);
        shader->setTexture("originalImage", sceneImage);
        shader->setTexture("blurredHighlights", blurredImage);
        glBindSampler(0, levelZeroSampler());
        drawScreenQuad();
        glBindSampler(0, 0);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::BLOOM);
    return 0;
}
