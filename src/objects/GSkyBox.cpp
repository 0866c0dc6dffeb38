#include "objects/GSkyBox.h"

#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <iterator>

#include "fx/AttributeSlots.h"
#include "models/GAnimatedMesh.h"
#include "models/GModelLoader.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "render/GScene.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

GSkyBox::GSkyBox(const std::string (&files)[6], int largestFace, const std::string& meshFile) {
    for (int i = 0; i < 6; ++i) copyText(faceFiles[i], files[i]);
    // The six large faces come with their mipmap chains made by the data
    // generator; a face without one is decoded and halved, side by side.
    GTextureCache::instance()->loadTextures({std::begin(faceFiles), std::end(faceFiles)},
                                            READ_BUILD_MIPMAPS | READ_PREMADE_LEVELS,
                                            largestFace);
    for (int i = 0; i < 6; ++i) {
        textures[i] = static_cast<unsigned int>(GTextureCache::instance()->loadTexture(faceFiles[i], READ_BUILD_MIPMAPS));
    }
    GMesh* source = GModelLoader::instance()->loadObjMesh(meshFile);
    // Without its cube the sky box draws nothing; the rest of the demo goes on.
    if (source == nullptr) {
        std::cerr << "Warning: cannot read the sky box " << meshFile << "; the sky stays empty." << std::endl;
        return;
    }
    // Each face slot draws two triangles with texture coordinates: a mesh with
    // fewer would be drawn past the end of its buffers.
    if (source->faces.size() < 12 || source->texCoords.empty()) {
        std::cerr << "Warning: the sky box " << meshFile << " needs 12 textured triangles, it has "
                  << source->faces.size() << (source->texCoords.empty() ? " without texture coordinates" : "")
                  << "; the sky stays empty." << std::endl;
        delete source;
        return;
    }
    mesh = new GAnimatedMesh(source, true);
    mesh->convertIndicesToZeroBased();
    mesh->computeTangents();
    mesh->createBuffers();
}

GSkyBox::~GSkyBox() { delete mesh; }

void GSkyBox::releaseBuffers() {
    if (mesh == nullptr) return;
    glDeleteBuffers(static_cast<GLsizei>(std::size(mesh->bufferNames)), mesh->bufferNames);  // names of 0 are ignored
    std::fill(std::begin(mesh->bufferNames), std::end(mesh->bufferNames), 0u);
}

GSkyBox* createDemoSkyBox(int largestFace) {
    const std::string faces[6] = {"Data/alpine_up.tga",    "Data/alpine_down.tga",  "Data/alpine_south.tga",
                                  "Data/alpine_west.tga", "Data/alpine_north.tga", "Data/alpine_east.tga"};
    return new GSkyBox(faces, largestFace);
}

int GSkyBox::render(double, double, const GMatrix16* view, const GMatrix16*, int) {
    GCamera* camera = GScene::instance().getCurrentCamera();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::SKY_BOX);
    if (camera == nullptr || shader == nullptr || mesh == nullptr) return 0;
    const GMatrix16 viewMatrix = view ? *view : GMatrix16::identity();
    shader->setMatrix("View", viewMatrix.data());
    shader->setMatrix("Projection", camera->projection.data());
    // The sun stands where the light is, seen from the middle of its orbit.
    const std::vector<GLightSource*>& lights = GScene::instance().lights;
    shader->setFloat("SunStrength", lights.empty() ? 0.0f : 1.0f);
    if (!lights.empty()) {
        const GVec4f sun = lights.front()->getPosition();
        if (sun.x != 0 || sun.y != 0 || sun.z != 0) shader->setFloat3("SunDirection", sun.x, sun.y, sun.z);
        const GRGBAColor& colour = lights.front()->color;
        shader->setFloat3("SunColor", colour.r, colour.g, colour.b);
    }
    registry->beginShader(effect_keys::SKY_BOX);
    for (int face = 0; face < 6; ++face) {
        while (shader->nextPass()) {
            shader->setPassState();
            glEnable(GL_TEXTURE_2D);
            if (glIsTexture(textures[face])) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, textures[face]);
                // The faces have more texels than the screen has pixels for them, and the
                // water's reflection image far fewer: read them through their mipmaps.
                // Seen from the middle of the cube they are never steep enough to need
                // anisotropic taps, which on a software renderer cost as much as the rest.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            shader->setTexture("TextureMap", textures[face]);
            shader->enableTexture("TextureMap");
            glEnableVertexAttribArray(fx::slot::POSITION);
            glEnableVertexAttribArray(fx::slot::TEX_COORD);
            glBindBuffer(GL_ARRAY_BUFFER, mesh->bufferNames[BUFFER_POSITIONS]);
            glVertexAttribPointer(fx::slot::POSITION, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glBindBuffer(GL_ARRAY_BUFFER, mesh->bufferNames[BUFFER_TEXCOORDS]);
            glVertexAttribPointer(fx::slot::TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->bufferNames[BUFFER_INDICES]);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::uintptr_t>(24 * face)));
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glDisableVertexAttribArray(fx::slot::POSITION);
            glDisableVertexAttribArray(fx::slot::TEX_COORD);
            shader->resetPassState();
        }
    }
    registry->endShader(effect_keys::SKY_BOX);
    return 0;
}
