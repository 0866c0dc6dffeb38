// The scene image: the main view, lit and shaded, into an off-screen image the
// post-processing passes read.
#include <GL/glew.h>

#include <algorithm>

#include "render/FrameFlags.h"
#include "render/GScene.h"

int GScene::sceneImagePass(const FrameContext& frame, FrameStatistics&) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(sceneTarget.width), static_cast<GLsizei>(sceneTarget.height));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Depth first, then shading: the instances' depth alone with the depth-only
    // effect of the shadow map, then the whole object pass. Shading then finds
    // every covered fragment behind this depth and skips it before running the
    // fragment program, so each pixel is lit once, and the sky is drawn only
    // where nothing stands in front of it. (The water images gain nothing from
    // it: their few fragments cost less than drawing every instance twice.)
    // Where shading is cheap (a small scene image), the characters' skinned
    // vertices cost more than the fragments their depth would save.
    GCamera* camera = getCurrentCamera();
    const int depthFirst = quality.movingModelsDepthFirst ? PASS_SHADOW : PASS_SHADOW | PASS_STILL_ONLY;
    drawObjects(PassView{camera, std::nullopt, depthFirst}, frame);
    drawObjects(PassView{camera, std::nullopt, 0}, frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

int GScene::createSceneTarget() {
    glGenFramebuffers(1, &sceneTarget.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.framebuffer);
    // The window's size, or a fraction of it on a lower quality; the final
    // pass stretches it over the window.
    const int divisor = std::max(1, quality.sceneImageDivisor);
    int w = std::max(1, windowWidth / divisor), h = std::max(1, windowHeight / divisor);
    // Wider than the GL makes: smaller in both sides alike, the stretch fills the window.
    if (const int side = fittedSide(std::max(w, h), "the scene image"); side < std::max(w, h)) {
        const double scale = static_cast<double>(side) / std::max(w, h);
        w = std::clamp(static_cast<int>(w * scale), 1, side);
        h = std::clamp(static_cast<int>(h * scale), 1, side);
    }
    sceneTarget.width = static_cast<unsigned int>(w);
    sceneTarget.height = static_cast<unsigned int>(h);
    // Half floats: a sun glint is brighter than white until the final pass,
    // so the bloom spreads it (the packed 11-11-10 bit floats darkened every
    // colour a little at each conversion, the sky by 4 %).
    sceneTarget.colour = createTargetTexture(w, h, {GL_RGBA16F, GL_RGBA, GL_MIRRORED_REPEAT, GL_LINEAR_MIPMAP_LINEAR});
    glGenerateMipmap(GL_TEXTURE_2D);
    sceneTarget.depth =
        createTargetTexture(w, h, {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_MIRRORED_REPEAT, GL_LINEAR});
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, sceneTarget.depth, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTarget.colour, 0);
    return finishTarget();
}
