/*
 * Runs a caller's draw calls through the debug-line effect, looked up by key in the shader
 * registry. The callback is called once for each pass of the effect, so it must be able to repeat
 * its draws. Callers build the matrix themselves, with currentProjection as its leftmost factor.
 */
#include "render/DebugLines.h"

#include <GL/glew.h>

#include "objects/GCamera.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

void drawDebugLines(const GMatrix16& modelViewProjection, const float colour[3], const std::function<void()>& draw) {
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::DEBUG_LINES);
    if (shader == nullptr) return;
    shader->setMatrix("modelViewProjection", modelViewProjection.data());
    shader->setFloat3v("color", colour);
    registry->beginShader(effect_keys::DEBUG_LINES);
    while (shader->nextPass()) {
        shader->setPassState();
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        draw();
        if ((GScene::instance().flags & SCENE_WIREFRAME) == 0) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::DEBUG_LINES);
}

GMatrix16 currentProjection() {
    // Looked up on every call, since GScene::drawObjects may switch the current camera for the
    // length of a pass.
    GCamera* camera = GScene::instance().getCurrentCamera();
    return camera != nullptr ? camera->projection : GMatrix16::identity();
}
