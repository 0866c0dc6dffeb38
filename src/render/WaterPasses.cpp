// The water passes: for each water surface, what lies under it (refraction)
// and what it mirrors (reflection), each into the surface's own image.
#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "objects/GCamera.h"
#include "objects/GTextureCache.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"

int GScene::waterPasses(const FrameContext& frame, FrameStatistics& statistics) {
    ++waterFrame;
    // Only the surfaces the main view may show need their images: the others'
    // are not drawn this frame, and count as empty until the surface is seen
    // again. A surface that comes into view gets both images at once; on a
    // lower quality the rest are drawn in turns, the oldest first, a few a
    // frame, so that each is a few frames old at most.
    struct Image {
        GWaterGrid* water;
        bool reflection;
        unsigned long drawn;
    };
    std::vector<Image> due;
    std::vector<Image> inTurn;
    for (GGrid* grid : grids) {
        auto* water = dynamic_cast<GWaterGrid*>(grid);
        if (water == nullptr) continue;
        if (!mayShow(water->getWorldPosition(), water->radius)) {
            water->refractionDrawn = water->reflectionDrawn = 0;
            continue;
        }
        // Refraction first, then reflection, for each surface.
        const Image images[] = {{water, false, water->refractionDrawn}, {water, true, water->reflectionDrawn}};
        for (const Image& image : images) {
            (image.drawn == 0 || quality.waterImagesPerFrame == 0 ? due : inTurn).push_back(image);
        }
    }
    // Oldest first; of equal age, in the surfaces' order, each refraction before its reflection.
    std::stable_sort(inTurn.begin(), inTurn.end(), [](const Image& a, const Image& b) { return a.drawn < b.drawn; });
    const size_t turns = std::min(inTurn.size(), static_cast<size_t>(std::max(0, quality.waterImagesPerFrame)));
    due.insert(due.end(), inTurn.begin(), inTurn.begin() + static_cast<std::ptrdiff_t>(turns));
    statistics.waterImages = static_cast<int>(due.size());
    if (due.empty()) return 0;
    // The views drawn into the water images sample the scene's textures without
    // anisotropic taps: the images are small and seen through waves, so the taps
    // show nowhere there, and on the software renderer some views of the meadow
    // in them made a frame take seconds (minutes at the medium preset's size).
    GTextureCache& textures = *GTextureCache::instance();
    const bool anisotropic = textures.anisotropicFiltering;
    if (anisotropic) textures.applyAnisotropy(false);
    // Images drawn in turns are drawn whole by the frame drawn before the
    // first, so that the first frame shown draws only its turn.
    const bool whole = frame.unseen && quality.waterImagesPerFrame > 0;
    if (whole) {
        glPushAttrib(GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // One pixel of an image holds nothing that may be shown.
    const unsigned long drawnAt = frame.unseen && !whole ? 0 : waterFrame;
    for (const Image& image : due) {
        if (image.reflection) {
            reflectionPass(image.water, frame);
            image.water->reflectionDrawn = drawnAt;
        } else {
            refractionPass(image.water, frame);
            image.water->refractionDrawn = drawnAt;
        }
    }
    if (whole) glPopAttrib();
    if (anisotropic) textures.applyAnisotropy(true);
    return 0;
}

namespace {

// Binds the water surface's framebuffer with one of its images to draw into,
// and the depth it is drawn with, cleared.
void beginWaterImage(const GWaterGrid& water, GLenum image, GLuint depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, water.waterFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glViewport(0, 0, static_cast<GLsizei>(water.targetWidth), static_cast<GLsizei>(water.targetHeight));
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(image);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void endWaterImage() {
    glPopAttrib();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace

int GScene::refractionPass(GWaterGrid* water, const FrameContext& frame) {
    // Its depth is kept: the water effect reads how far below the surface the bed lies.
    beginWaterImage(*water, GL_COLOR_ATTACHMENT1, water->refractionDepthTexture);
    // The main view, keeping what lies under the water.
    const float wy = water->getWorldPosition().y;
    drawObjects(PassView{getCurrentCamera(), std::array<float, 4>{0, -1, 0, wy + water->refractionClipOffset},
                         PASS_WATER},
                frame);
    endWaterImage();
    return 0;
}

int GScene::reflectionPass(GWaterGrid* water, const FrameContext& frame) {
    beginWaterImage(*water, GL_COLOR_ATTACHMENT0, water->waterDepthTexture);
    // The mirrored view, keeping what lies over the water.
    GCamera* camera = getCurrentCamera();
    if (camera != nullptr) aimReflectionCamera(*water, *camera);
    const float wy = water->getWorldPosition().y;
    drawObjects(PassView{water->reflectionCamera, std::array<float, 4>{0, 1, 0, water->reflectionClipOffset - wy},
                         PASS_WATER},
                frame);
    endWaterImage();
    return 0;
}

void GScene::aimReflectionCamera(GWaterGrid& water, GCamera& camera) {
    const GVec4f c = camera.getPosition();
    const float wy = water.getWorldPosition().y;
    GCamera* reflection = water.reflectionCamera;
    reflection->setPosition(GVec4f(c.x, 2 * wy - c.y, c.z, 1));
    GVec4f f = camera.inverseView * GVec4f(0, 0, -1, 0);
    f.normalize();
    const GVec4f r(f.x, -f.y, f.z, 1);  // f mirrored in the plane with normal (0, 1, 0)
    reflection->lookAt(reflection->getPosition() + r, GVec4f(0, 1, 0, 0));
}

int GScene::createWaterTargets() {
    int result = 0;
    for (GGrid* grid : grids) {
        if (auto* water = dynamic_cast<GWaterGrid*>(grid)) result |= water->createWaterTargets(quality.waterImageSize);
    }
    return result;
}
