// Blur and bloom: the scene image shrunk, blurred and added back on screen.
#include <GL/glew.h>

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

}  // namespace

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
            current = blurTextureA;
        } else if (pass == 2) {
            drawBuffer = GL_COLOR_ATTACHMENT0;
            current = blurTextureB;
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
    while (shader->nextPass()) {
        shader->setPassState();
        glEnable(GL_TEXTURE_2D);
        bindIfTexture(GL_TEXTURE0, sceneImage);
        bindIfTexture(GL_TEXTURE1, blurredImage);
        shader->setTexture("originalImage", sceneImage);
        shader->setTexture("blurredHighlights", blurredImage);
        drawScreenQuad();
        shader->resetPassState();
    }
    registry->endShader(effect_keys::BLOOM);
    return 0;
}
