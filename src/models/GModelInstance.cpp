/*
 * Draws one placed copy of a loaded model. The constructor takes what drawing needs from the
 * layout: buffer names, materials, bounds and a skeleton and animation state of the copy's own.
 * For each render pass, render rebuilds the world matrix, lets preparePass hand the effect the
 * values that all meshes share, then sends the visible meshes one by one to the shadow or the
 * colour draw. Both draws bind the same vertex arrays, recorded at a mesh's first draw. The bone
 * matrices are kept between passes, so they have to be rebuilt after the pose changes.
 */
#include "models/GModelInstance.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "fx/AttributeSlots.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

namespace {

// A sphere around the box of the positions: not the smallest, but never too small.
void setBounds(GMeshDrawInfo& info, const std::vector<GVec4f>& positions) {
    // Without positions the bounds keep the values they had in info; render tests bounds only when
    // the radius is 0 or more.
    if (positions.empty()) return;
    GVec4f low = positions.front(), high = positions.front();
    for (const GVec4f& p : positions) {
        low = GVec4f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1);
        high = GVec4f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1);
    }
    info.boundsCenter = GVec4f((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2, 1);
    // Holds the largest squared distance until the end, so that one square root is enough.
    // Positions (0,0,0) and (2,2,0) give the centre (1,1,0), a squared distance of 2 and a radius
    // of about 1.41.
    float radius = 0.0f;
    for (const GVec4f& p : positions) {
        const GVec4f d(p.x - info.boundsCenter.x, p.y - info.boundsCenter.y, p.z - info.boundsCenter.z, 0);
        radius = std::max(radius, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    info.boundsRadius = std::sqrt(radius);
}

// How much the matrix stretches a length at most (the longest of its axes).
float largestScale(const GMatrix16& m) {
    // The matrix acts on column vectors, so the model's axes land in its first three columns: x in
    // m[0], m[4], m[8]. The fourth column is the translation and stretches nothing. Scales of 2, 3
    // and 1 give the squares 4, 9 and 1, hence 3.
    float largest = 0.0f;
    for (int column = 0; column < 3; ++column) {
        const float x = m.m[column], y = m.m[4 + column], z = m.m[8 + column];
        largest = std::max(largest, x * x + y * y + z * z);
    }
    return std::sqrt(largest);
}

}  // namespace

// The source must not be null, and its meshes need their GPU buffers by now: the names are copied
// as numbers, so buffers created later would not reach this instance.
GModelInstance::GModelInstance(GModelLayout* source) : layout(source) {
    if (source->skeleton != nullptr) skeleton = new GSkeleton(*source->skeleton);
    // Only the progress of playback is the instance's own. The animation and keyframe lists stay
    // the layout's, which must therefore outlive the instance. No current animation is chosen
    // here, and animate returns 4 until one is.
    if (source->animationState != nullptr) {
        animationState = new GAnimationState();
        animationState->animations = source->animationState->animations;
        animationState->keyframes = source->animationState->keyframes;
    }
    source->copyPositionTo(&modelPosition);
    source->copyRotationTo(&modelRotation);
    for (const GAnimatedMesh* mesh : source->meshes) {
        GMeshBuffers buffers;
        for (int k = 0; k < 10; ++k) buffers.names[k] = mesh->bufferNames[k];
        meshBuffers.push_back(buffers);
        meshMaterials.push_back(mesh->materials);
        GMeshDrawInfo info;
        info.indexCount = mesh->indexCount;
        info.faceCount = mesh->faceCount;
        info.materialIndex = mesh->materialIndex;
        info.colorMap = mesh->colorMap;
        info.bumpMap = mesh->bumpMap;
        info.hasTexCoords = !mesh->texCoords.empty();
        info.hasTangents = !mesh->tangents.empty();
        info.hasBitangents = !mesh->bitangents.empty();
        info.visible = mesh->isVisible();
        setBounds(info, mesh->positions);
        meshDrawInfo.push_back(info);
    }
    bumpStrength = source->bumpStrength;
    if (GBoundingBox* box = source->getBoundingBox()) boundingBox = new GBoundingBox(*box);
    if (GBoundingSphere* sphere = source->getBoundingSphere()) {
        boundingSphere = new GBoundingSphere();
        boundingSphere->center = sphere->center;
        boundingSphere->radius = sphere->radius;
    }
    // Comes after the position and rotation have been copied, as the matrix is made from them.
    rebuildWorldMatrix();
}

// Needs the GL context current if anything was drawn. Entries still 0, for meshes never drawn, are
// ignored by GL. The buffers are not deleted here, since their names came from the layout's
// meshes, which other instances may draw from.
GModelInstance::~GModelInstance() {
    if (!meshArrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(meshArrays.size()), meshArrays.data());
}

int GModelInstance::renderSprites(double, double, const GMatrix16*, const GMatrix16*, int) { return 1; }

// The model matrix passed in is ignored: the placement comes from the instance's own world matrix,
// rebuilt on each call so that a move since the last pass shows.
int GModelInstance::render(double time, double dt, const GMatrix16* view, const GMatrix16*, int flags) {
    const int sceneFlags = GScene::instance().flags;
    // Having an animation state is what counts, even if nothing is playing at the moment.
    if ((flags & PASS_STILL_ONLY) != 0 && animationState != nullptr) return 0;
    rebuildWorldMatrix();
    const GMatrix16 world = worldMatrix;
    // The characters are closed: where the preset allows, the faces they turn
    // away are not drawn (a few pixels of their outlines and shadows differ).
    const bool frontOnly = animationState != nullptr && !GScene::instance().quality.characterBackFaces;
    // Switched off again after the meshes, outside the test of preparePass, so culling does not
    // leak into later draws when no camera is set.
    if (frontOnly) glEnable(GL_CULL_FACE);
    // What every mesh of the instance shares is worked out and set once per pass.
    if (preparePass(view, world, flags)) {
        // A model that does not animate keeps its meshes where they were made:
        // each is left out where its bounds cannot show in this pass (the
        // castle's far walls, what the water passes clip away).
        const bool still = animationState == nullptr;
        // The bounds were measured in model space, so the radius has to grow with the matrix: a
        // radius of 2 under a scale of 3 is tested as 6. Animated models skip the test, as their
        // bones move vertices away from the bounds measured at loading.
        const float scale = still ? largestScale(world) : 0.0f;
        const GScene& scene = GScene::instance();
        for (size_t i = 0; i < meshDrawInfo.size(); ++i) {
            const GMeshDrawInfo& info = meshDrawInfo[i];
            if (!info.visible) continue;
            // A negative radius means there are no bounds to test, and the mesh is drawn.
            if (still && info.boundsRadius >= 0.0f &&
                !scene.mayShow(world * info.boundsCenter, info.boundsRadius * scale)) {
                continue;
            }
            drawWith(i, flags);
        }
    }
    if (frontOnly) glDisable(GL_CULL_FACE);
    // Skeletons are lines on the picture: not in the depth-only passes (the shadow
    // map and the scene image's depth), where they would only be drawn twice.
    if ((sceneFlags & SCENE_DRAW_SKELETONS) && skeleton != nullptr && (flags & PASS_SHADOW) == 0) {
        skeleton->render(time, dt, view, &world, flags);
    }
    return 0;
}

// Fills boneMatrices with 16 floats per bone and returns the number of bones, 0 without a
// skeleton.
int GModelInstance::buildBoneMatrices() {
    if (skeleton == nullptr || skeleton->rootBone == nullptr) {
        boneMatrices.clear();
        return 0;
    }
    // The root counts too. Each bone writes at 16 * its index, so the indices must lie in 0 to
    // count - 1: with 3 bones the array has 48 floats and bone 2 fills 32 to 47.
    const int count = skeleton->rootBone->countDescendants() + 1;
    boneMatrices.assign(static_cast<size_t>(count) * 16, 0.0f);
    skeleton->rootBone->writeTransforms(boneMatrices.data());
    return count;
}

// Returns false only when there is no camera, and then no mesh is drawn. A missing effect still
// returns true, because the draw methods look it up again and return by themselves.
bool GModelInstance::preparePass(const GMatrix16* view, const GMatrix16& world, int flags) {
    GScene& scene = GScene::instance();
    GCamera* camera = scene.getCurrentCamera();
    if (camera == nullptr) return false;
    // The rightmost matrix applies first: world, then view, then projection. A null view counts as
    // the identity.
    const GMatrix16 mv = (view ? *view : GMatrix16::identity()) * world;
    const GMatrix16 wvp = camera->projection * mv;
    // Built by the frame's update; a model drawn before its first update builds them here.
    if (boneMatrices.empty()) buildBoneMatrices();
    const int boneCount = static_cast<int>(boneMatrices.size() / 16);
    GShaderRegistry* registry = GShaderRegistry::instance();
    // Depth alone needs just the position, so the shadow pass leaves before the inverse and the
    // lighting values are worked out.
    if (flags & PASS_SHADOW) {
        if (GShader* shader = registry->getShader(effect_keys::SHADOW)) {
            shader->setMatrix("WorldViewProjection", wvp.data());
            shader->setMatrixArray("BoneTransformations", 0, boneCount, boneMatrices.data());
        }
        return true;
    }
    GShader* shader = registry->getShader(effect_keys::SKINNING);
    if (shader == nullptr) return true;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling: where x is
    // stretched by 2, a normal's x is halved. It is taken from mv, so the view is included despite
    // the parameter's name. A determinant of 0 gives a zero matrix.
    const GMatrix16 inverse = GMatrix16::inverse(&mv, mv.determinant());
    const GMatrix16 wit = GMatrix16::transpose(&inverse);
    const GMatrix16 textureMatrix = scene.shadowMatrix;
    shader->setMatrix("World", world.data());
    shader->setMatrix("WorldViewProjection", wvp.data());
    shader->setMatrix("WorldInverseTranspose", wit.data());
    shader->setMatrix("ViewInverse", camera->inverseView.data());
    shader->setMatrix("TextureMatrix", textureMatrix.data());
    shader->setMatrixArray("BoneTransformations", 0, boneCount, boneMatrices.data());
    // Only the first light is used; without lights the parameter is not set here.
    if (!scene.lights.empty()) {
        const GVec4f light = scene.lights.front()->getPosition();
        shader->setFloat3("LightPosition", light.x, light.y, light.z);
    }
    shader->setFloat("Bump", bumpStrength);
    shader->setFloat("ShoreLevel", scene.shoreLevel());
    shader->setFloat("SoftShadows", scene.quality.softShadows ? 1.0f : 0.0f);
    // A negative handle means that no detail texture is loaded.
    const bool grain = scene.quality.detailGrain && scene.detailTexture >= 0;
    shader->setFloat("UseDetail", grain ? 1.0f : 0.0f);
    if (grain) {
        // Set outside the pass: each pass then binds it once as it starts.
        shader->setTexture("DetailMap", static_cast<unsigned>(scene.detailTexture));
        shader->enableTexture("DetailMap");
    }
    shader->setFloat("ShowMagnification", (scene.flags & SCENE_SHOW_MAGNIFICATION) ? 1.0f : 0.0f);
    return true;
}

// Tests the same flag as preparePass, so the effect that draws is the one that was given this
// pass's matrices.
void GModelInstance::drawWith(size_t meshIndex, int flags) {
    if (flags & PASS_SHADOW) {
        shadowDraw(meshIndex);
    } else {
        colourDraw(meshIndex);
    }
}

namespace {

// The pointer call records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so the
// bind has to come first. Stride 0 means tightly packed floats. All of it goes into the vertex
// array bound by the caller.
void bindAttribute(GLuint index, GLuint buffer, GLint size) {
    glEnableVertexAttribArray(index);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// A name that is not a texture leaves the unit with what it had; otherwise the unit stays the
// active one afterwards.
void bindTexture(GLenum unit, int texture) {
    if (glIsTexture(static_cast<GLuint>(texture))) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    }
}

}  // namespace

GLuint GModelInstance::vertexArrayFor(size_t i) {
    // The mesh's buffers never change: their bindings are recorded once, and a
    // draw binds one object instead of making some thirty calls.
    if (meshArrays.empty()) meshArrays.assign(meshBuffers.size(), 0);
    // 0 marks an array not recorded yet, as GL never hands out that name.
    if (meshArrays[i] != 0) return meshArrays[i];
    const GMeshDrawInfo& info = meshDrawInfo[i];
    const GMeshBuffers& buffers = meshBuffers[i];
    glGenVertexArrays(1, &meshArrays[i]);
    glBindVertexArray(meshArrays[i]);
    bindAttribute(fx::slot::POSITION, buffers.names[BUFFER_POSITIONS], 3);
    bindAttribute(fx::slot::NORMAL, buffers.names[BUFFER_NORMALS], 3);
    // An attribute the mesh lacks stays disabled, and the shader then reads one constant value for
    // every vertex instead of a missing buffer.
    if (info.hasTexCoords) bindAttribute(fx::slot::TEX_COORD, buffers.names[BUFFER_TEXCOORDS], 2);
    // Two floats per influence: the bone index and its weight.
    for (GLuint k = 0; k < fx::slot::BONE_COUNT; ++k) bindAttribute(fx::slot::BONE_0 + k, buffers.names[BUFFER_BONE0 + k], 2);
    if (info.hasBitangents) bindAttribute(fx::slot::BITANGENT, buffers.names[BUFFER_BITANGENTS], 3);
    if (info.hasTangents) bindAttribute(fx::slot::TANGENT, buffers.names[BUFFER_TANGENTS], 3);
    // The index buffer binding belongs to the vertex array, so it must still be bound when the
    // array is released; unbinding it earlier would record no index buffer. The GL_ARRAY_BUFFER
    // binding is not part of the array and can be cleared afterwards.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.names[BUFFER_INDICES]);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return meshArrays[i];
}

void GModelInstance::colourDraw(size_t i) {
    GScene& scene = GScene::instance();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::SKINNING);
    if (shader == nullptr) return;
    const GMeshDrawInfo& info = meshDrawInfo[i];
    const std::vector<GMaterial>& materials = meshMaterials[i];
    // The cast turns a negative index into a huge one, so this single test rejects both ends. A
    // mesh without a valid material has no colours set here.
    if (static_cast<size_t>(info.materialIndex) < materials.size()) {
        const GMaterial& material = materials[static_cast<size_t>(info.materialIndex)];
        shader->setFloat3v("Ambient", material.ambient);
        shader->setFloat3v("Diffuse", material.diffuse);
        shader->setFloat3v("Specular", material.specular);
        shader->setFloat("SpecularPower", material.shininess);
    }
    registry->beginShader(effect_keys::SKINNING);
    while (shader->nextPass()) {
        shader->setPassState();
        glEnable(GL_TEXTURE_2D);
        if (glIsTexture(scene.shadowTarget.depth)) bindTexture(GL_TEXTURE2, static_cast<int>(scene.shadowTarget.depth));
        shader->setFloat("UseShadowMap", 1.0f);
        shader->setTexture("ShadowMap", scene.shadowTarget.depth);
        shader->enableTexture("ShadowMap");
        // -1 stands for no map. Both branches set the switch, because the effect is shared and the
        // previous mesh may have left the other value.
        if (info.colorMap == -1) {
            shader->setFloat("UseTexture", 0.0f);
            shader->disableTexture("ColorMap");
        } else {
            bindTexture(GL_TEXTURE0, info.colorMap);
            shader->setFloat("UseTexture", 1.0f);
            shader->setTexture("ColorMap", static_cast<unsigned>(info.colorMap));
            shader->enableTexture("ColorMap");
        }
        if (info.bumpMap == -1 || !scene.quality.bumpMapping) {
            shader->setFloat("UseNormal", 0.0f);
            shader->disableTexture("NormalMap");
        } else {
            bindTexture(GL_TEXTURE1, info.bumpMap);
            shader->setFloat("UseNormal", 1.0f);
            shader->setTexture("NormalMap", static_cast<unsigned>(info.bumpMap));
            shader->enableTexture("NormalMap");
        }
        glBindVertexArray(vertexArrayFor(i));
        // The count is in indices, three per triangle: 12 faces draw 36. The null pointer is
        // offset 0 in the index buffer that the vertex array recorded.
        glDrawElements(GL_TRIANGLES, 3 * info.faceCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::SKINNING);
}

// Sets no materials or textures; the matrices come from preparePass, which must have run for this
// instance in the same pass.
void GModelInstance::shadowDraw(size_t i) {
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::SHADOW);
    if (shader == nullptr) return;
    registry->beginShader(effect_keys::SHADOW);
    while (shader->nextPass()) {
        shader->setPassState();
        glBindVertexArray(vertexArrayFor(i));
        // Has to equal the 3 * faceCount of the colour draw for the shadow to match the mesh.
        glDrawElements(GL_TRIANGLES, meshDrawInfo[i].indexCount, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::SHADOW);
}
