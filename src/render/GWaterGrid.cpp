/*
 * Draws the geometry of a hidden model mesh as water, blending it over the scene with bump,
 * reflection and refraction textures. The constructor borrows the mesh's GL buffer names, makes
 * the framebuffer with its images and measures the mesh's bounds. render then passes matrices,
 * light and wave settings to the water effect and draws the mesh's triangles from those borrowed
 * buffers. It samples the two images but does not fill them, and it draws nothing until
 * createReflectionCamera has run. The buffer names are plain copies, so refreshBuffers has to run
 * again whenever the mesh's buffers get new names.
 */
#include "render/GWaterGrid.h"

#include <GL/glew.h>

#include <cmath>

#include "fx/AttributeSlots.h"
#include "math/GBoundingBox.h"
#include "models/GMesh.h"
#include "models/GModelLayout.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "render/GScene.h"
#include "render/RenderTarget.h"
#include "render/SceneFlags.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

GWaterGrid::GWaterGrid(GMesh* mesh, int imageSize) : sourceMesh(mesh) {
    center = GVec4f(0, 0, 0, 0);
    sourceMesh->setVisible(false);
    createWaterTargets(imageSize);
    if (sourceMesh->ownerModel != nullptr) setPosition(sourceMesh->ownerModel->getPosition());
    texCoordBuffer = normalBuffer = 0;
    refreshBuffers();
    const int bump = GTextureCache::instance()->loadTexture("Data/Models/castle/waterbump.tga", READ_BUILD_MIPMAPS);
    bumpTexture = static_cast<unsigned int>(bump);
    // front() on an empty vector is undefined, so a mesh without positions gets a centre at the
    // origin and keeps radius 0.
    if (sourceMesh->positions.empty()) {
        center = GVec4f(0, 0, 0, 1);
    } else {
        GVec4f lo = sourceMesh->positions.front(), hi = lo;
        for (const GVec4f& p : sourceMesh->positions) {
            growBounds(lo, hi, p);
        }
        // Half the box's diagonal reaches from its centre to each corner, so its length bounds
        // every vertex. With lo (-2, 0, -4) and hi (2, 0, 4), half is (2, 0, 4), the centre is the
        // origin and the radius is sqrt(20), about 4.47.
        const GVec4f half = (hi - lo) / 2.0f;
        center = GVec4f(lo.x + half.x, lo.y + half.y, lo.z + half.z, 1);
        radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z);
    }
}

// The camera belongs to this object. It starts as null, and deleting null does nothing, so a
// surface that never got one is fine.
GWaterGrid::~GWaterGrid() { delete reflectionCamera; }

int GWaterGrid::refreshBuffers() {
    if (sourceMesh == nullptr) return 2;
    vertexBuffer = sourceMesh->bufferNames[BUFFER_POSITIONS];
    indexBuffer = sourceMesh->bufferNames[BUFFER_INDICES];
    normalBuffer = sourceMesh->bufferNames[BUFFER_NORMALS];
    texCoordBuffer = sourceMesh->bufferNames[BUFFER_TEXCOORDS];
    return 0;
}

int GWaterGrid::createWaterTargets(int imageSize) {
    // Made again when the quality changes: the old images go first.
    const GLuint textures[] = {waterDepthTexture, reflectionTexture, refractionTexture, refractionDepthTexture};
    // On the first call all these names are 0, which GL silently ignores when deleting.
    glDeleteTextures(4, textures);
    glDeleteFramebuffers(1, &waterFramebuffer);
    targetWidth = targetHeight = static_cast<unsigned int>(fittedSide(imageSize, "a water image"));
    // The new images have no content yet, so both marks go back to 0 along with the old textures.
    refractionDrawn = reflectionDrawn = 0;
    const GLsizei w = static_cast<GLsizei>(targetWidth), h = static_cast<GLsizei>(targetHeight);
    glGenFramebuffers(1, &waterFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, waterFramebuffer);
    glGenTextures(1, &waterDepthTexture);
    glBindTexture(GL_TEXTURE_2D, waterDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    // Read by the water effect texel by texel: depths are not blended across an edge.
    glGenTextures(1, &refractionDepthTexture);
    glBindTexture(GL_TEXTURE_2D, refractionDepthTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A depth texture with the default mipmapped filter would be incomplete for sampling, not for drawing.
    for (GLuint* texture : {&reflectionTexture, &refractionTexture}) {
        glGenTextures(1, texture);
        glBindTexture(GL_TEXTURE_2D, *texture);
        // The null pointer only reserves storage; the texels are undefined until something is
        // drawn into them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_FLOAT, nullptr);
        // Coordinates pushed past the border read the picture mirrored, so there is no jump to the
        // opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Only level 0 exists. The default minifying filter expects mipmaps and would leave the
        // texture incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, waterDepthTexture, 0);
    // Reflection is colour attachment 0 and refraction is attachment 1, and both share the one
    // depth attachment. Depths left by drawing one image are still there for the other unless they
    // are cleared in between.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, reflectionTexture, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, refractionTexture, 0);
    return finishTarget();
}

// Starts the camera at the surface's current position, so position has to be set first; the
// constructor takes it from the owning model when there is one.
int GWaterGrid::createReflectionCamera() {
    auto* camera = new GCamera();
    camera->setPosition(position);
    camera->setPerspective(60.0f, 1.7777778f, 0.1f, 1000.0f);
    camera->updateFrustum();
    reflectionCamera = camera;
    return 0;
}

int GWaterGrid::buildSurface() {
    // Two triangles per cell over [minCoord, maxCoord] on x and z at y = 0.
    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    // The division is cut to a whole number, so a range that is no multiple of spacing ends short:
    // a range of 1 with spacing 0.3 gives 3 cells covering 0.9. spacing must not be 0.
    const int cells = static_cast<int>((maxCoord - minCoord) / spacing);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            vertices.insert(vertices.end(), {minCoord + spacing * static_cast<float>(i), 0, minCoord + spacing * static_cast<float>(j)});
    // Vertices lie row by row, cells + 1 to a row. With 4 cells, at(1, 2) is 2 * 5 + 1 = 11.
    const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
    // With positive spacing both triangles wind counter-clockwise seen from above (+y). With 4
    // cells the first cell gives 0, 5, 6 and 0, 6, 1.
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) indices.insert(indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    vertexData = vertices;
    gridIndexData = indices;
    gridVertexCount = static_cast<std::uint32_t>(vertices.size() / 3);
    // These names replace the mesh's in vertexBuffer and indexBuffer, while render still takes its
    // triangle count from sourceMesh. refreshBuffers puts the mesh's names back.
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * 4), vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return 0;
}

// Adds the offsets only; a rotation or scale in the world matrix does not move the result.
GVec4f GWaterGrid::getWorldPosition() const {
    return GVec4f(position.x + center.x, position.y + center.y, position.z + center.z, 1);
}

namespace {

// For 0 or a name that is no texture, both the active unit and its old binding stay as they were.
void bindIfTexture(GLenum unit, GLuint texture) {
    if (glIsTexture(texture)) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

}  // namespace

int GWaterGrid::render(double time, double, const GMatrix16* view, const GMatrix16*, int) {
    GScene& scene = GScene::instance();
    GCamera* camera = scene.getCurrentCamera();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::WATER);
    // Returns 0 here too, so the caller cannot tell a skipped draw from a finished one.
    if (camera == nullptr || shader == nullptr || reflectionCamera == nullptr || sourceMesh == nullptr) return 0;
    const GMatrix16 world = worldMatrix();
    const GMatrix16 worldView = (view ? *view : GMatrix16::identity()) * world;
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling. It
    // needs a world matrix with a non-zero determinant.
    const GMatrix16 inverse = GMatrix16::inverse(&world, world.determinant());
    const GMatrix16 worldInverseTranspose = GMatrix16::transpose(&inverse);
    // The rightmost matrix acts first: world, then view, then projection. The view comes from the
    // argument but the projection from the scene's current camera, so the two must belong
    // together.
    const GMatrix16 wvp = camera->projection * worldView;
    // Maps a world point to its place in the reflection image, which fits only while the camera
    // still has the matrices that image was drawn with.
    const GMatrix16 reflectionViewProjection = reflectionCamera->projection * reflectionCamera->view;
    if (!scene.lights.empty()) {
        const GVec4f light = scene.lights.front()->getPosition();
        shader->setFloat3("LightPosition", light.x, light.y, light.z);
    }
    shader->setMatrix("WorldViewProjection", wvp.data());
    shader->setMatrix("WorldInverseTranspose", worldInverseTranspose.data());
    shader->setMatrix("World", world.data());
    shader->setMatrix("ViewInverse", camera->inverseView.data());
    shader->setMatrix("ReflectionViewProjection", reflectionViewProjection.data());
    // A depth of the main view back to a distance: the projection's third row.
    shader->setFloat2("DepthUnproject", camera->projection.m[10], camera->projection.m[11]);
    shader->setFloat("Time", static_cast<float>(time));
    shader->setFloat("WaveIntensity", waveIntensity);
    shader->setFloat("WaveFrequency", waveFrequency);
    shader->setFloat("WaveStrength", scene.look.waveStrength);
    // The reciprocal makes a larger scale repeat the waves less often: a scale of 2 gives a tiling
    // of 0.5. waveScale must not be 0.
    shader->setFloat("WaveTiling", 1.0f / scene.look.waveScale);
    shader->setFloat("GlintPower", glintPowerFor(scene.look.glintSize));
    registry->beginShader(effect_keys::WATER);
    // In wireframe the polygon mode set before this call is left alone; otherwise each pass forces
    // filled triangles.
    const bool wireframe = (scene.flags & SCENE_WIREFRAME) != 0;
    while (shader->nextPass()) {
        shader->setPassState();
        if (!wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glEnable(GL_TEXTURE_2D);
        bindIfTexture(GL_TEXTURE0, bumpTexture);
        shader->setTexture("TextureMap", bumpTexture);
        shader->enableTexture("TextureMap");
        bindIfTexture(GL_TEXTURE1, reflectionTexture);
        bindIfTexture(GL_TEXTURE2, refractionTexture);
        shader->setTexture("ReflectionMap", reflectionTexture);
        shader->setTexture("RefractionMap", refractionTexture);
        shader->enableTexture("ReflectionMap");
        shader->enableTexture("RefractionMap");
        bindIfTexture(GL_TEXTURE3, refractionDepthTexture);
        shader->setTexture("RefractionDepthMap", refractionDepthTexture);
        shader->enableTexture("RefractionDepthMap");
        glEnableVertexAttribArray(fx::slot::POSITION);
        glEnableVertexAttribArray(fx::slot::NORMAL);
        glEnableVertexAttribArray(fx::slot::TEX_COORD);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // glVertexAttribPointer records whichever buffer is bound at that moment, so each bind
        // must come directly before its own pointer call. Stride 0 means the values are tightly
        // packed.
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexAttribPointer(fx::slot::POSITION, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, texCoordBuffer);
        glVertexAttribPointer(fx::slot::TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
        glVertexAttribPointer(fx::slot::NORMAL, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // Three 32-bit indices per face, read from the start of the bound index buffer: 12 faces
        // draw 36 indices.
        glDrawElements(GL_TRIANGLES, 3 * sourceMesh->faceCount, GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(fx::slot::POSITION);
        glDisableVertexAttribArray(fx::slot::NORMAL);
        glDisableVertexAttribArray(fx::slot::TEX_COORD);
        if (!wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // Blending is switched off, not restored to its earlier state, so whatever draws next must
        // enable it if needed.
        glDisable(GL_BLEND);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::WATER);
    return 0;
}
