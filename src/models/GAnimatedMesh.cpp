/*
 * Turns a loaded mesh into GPU buffers and draws it with the sprite effect. The constructor copies
 * the source's lists, weight records collect in vertexWeights, and createBuffers spreads them over
 * four influence lists, flattens the geometry and uploads the result. renderSprites draws from
 * those buffers, so createBuffers has to run first, with a GL context current. The influence lists
 * are built once: weights added after that do not reach them.
 */
#include "models/GAnimatedMesh.h"

#include <GL/glew.h>

#include "fx/AttributeSlots.h"
#include "objects/GCamera.h"
#include "render/GScene.h"
#include "shaders/EffectKeys.h"
#include "shaders/GShaderRegistry.h"

GAnimatedMesh::GAnimatedMesh(GMesh* source, bool takeOwnership) {
    colorMap = source->colorMap;
    bumpMap = source->bumpMap;
    ownerModel = source->ownerModel;
    positions = source->positions;
    normals = source->normals;
    texCoords = source->texCoords;
    faces = source->faces;
    materials = source->materials;
    tangents = source->tangents;
    bitangents = source->bitangents;
    materialIndex = source->materialIndex;
    indexCount = source->indexCount;
    vertexCount = source->vertexCount;
    faceCount = source->faceCount;
    setVisible(source->isVisible());
    // A second copy of the vertices: a later scalePositions changes positions but leaves these at
    // their values from construction.
    bindPosePositions = source->positions;
    bindPoseNormals = source->normals;
    // Last, because everything above still reads source. With ownership taken, the caller's
    // pointer dangles from here on.
    if (takeOwnership) delete source;
}

// Gives each vertex a single record of weight 1, so the mesh follows one bone rigidly. The records
// are appended; if a vertex already has one, the later record wins when the influences are built.
int GAnimatedMesh::bindToBone(int boneIndex) {
    std::vector<GVertexWeight> weights;
    weights.reserve(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) weights.push_back({static_cast<int>(i), {boneIndex}, {1.0f}});
    return addVertexWeights(std::move(weights));
}

int GAnimatedMesh::addVertexWeights(std::vector<GVertexWeight> weights) {
    vertexWeights.insert(vertexWeights.end(), weights.begin(), weights.end());
    return 0;
}

// Spreads the records over four lists indexed by vertex. A record for vertex 7 with bones {2, 5}
// and weights {0.6, 0.4} puts (2, 0.6) into list 0, (5, 0.4) into list 1 and (0, 0) into lists 2
// and 3. Influences past the fourth are dropped without rescaling the rest, and a vertex without a
// record keeps weight 0 in all four.
void GAnimatedMesh::buildBoneInfluences() {
    if (boneInfluencesBuilt) return;
    for (auto& influence : boneInfluences) influence.assign(positions.size(), {0.0f, 0.0f});
    for (const GVertexWeight& record : vertexWeights) {
        if (record.vertexIndex < 0 || static_cast<size_t>(record.vertexIndex) >= positions.size()) continue;
        for (size_t k = 0; k < 4; ++k) {
            boneInfluences[k][static_cast<size_t>(record.vertexIndex)] =
                k < record.boneIndices.size() && k < record.weights.size()
                    ? std::pair{static_cast<float>(record.boneIndices[k]), record.weights[k]}
                    : std::pair{0.0f, 0.0f};
        }
    }
    boneInfluencesBuilt = true;
}

int GAnimatedMesh::createBuffers() {
    buildBoneInfluences();
    // The getters are called for their side effect: each fills the cached array that is uploaded
    // below, and the returned pointers are not needed.
    getIndexData();
    getPositionData();
    getNormalData();
    getTexCoordData();
    getBitangentData();
    getTangentData();
    glGenBuffers(10, bufferNames);
    auto upload = [&](int slot, const void* data, size_t bytes, GLenum usage) {
        glBindBuffer(GL_ARRAY_BUFFER, bufferNames[slot]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, usage);
    };
    // Read only now, because getPositionData sets vertexCount when it builds its array. The byte
    // counts follow from it: 100 vertices take 1200 bytes as three floats each and 800 as two.
    const size_t n = static_cast<size_t>(vertexCount);
    // A list is uploaded only when it has one entry per vertex: a shorter one
    // would be read past its end.
    auto perVertex = [n](const auto& list, size_t floats) { return list.size() == n * floats && n > 0; };
    upload(BUFFER_POSITIONS, positionData.data(), n * 12, GL_STATIC_DRAW);
    if (perVertex(normalData, 3)) upload(BUFFER_NORMALS, normalData.data(), n * 12, GL_STATIC_DRAW);
    if (perVertex(texCoordData, 2)) upload(BUFFER_TEXCOORDS, texCoordData.data(), n * 8, GL_STATIC_DRAW);
    // Influence buffers are filled only for a mesh that belongs to a model. An entry is a pair of
    // floats, 8 bytes, so perVertex counts it as one element.
    if (ownerModel != nullptr) {
        for (int k = 0; k < 4; ++k)
            if (perVertex(boneInfluences[static_cast<size_t>(k)], 1))
                upload(BUFFER_BONE0 + k, boneInfluences[static_cast<size_t>(k)].data(), n * 8, GL_DYNAMIC_DRAW);
    }
    if (perVertex(bitangentData, 3)) upload(BUFFER_BITANGENTS, bitangentData.data(), n * 12, GL_STATIC_DRAW);
    if (perVertex(tangentData, 3)) upload(BUFFER_TANGENTS, tangentData.data(), n * 12, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferNames[BUFFER_INDICES]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexData.size() * 4), indexData.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return 0;
}

int GAnimatedMesh::renderSprites(double, double, const GMatrix16* view, const GMatrix16* model, int) {
    GCamera* camera = GScene::instance().getCurrentCamera();
    GShaderRegistry* registry = GShaderRegistry::instance();
    GShader* shader = registry->getShader(effect_keys::SPRITE);
    if (camera == nullptr || shader == nullptr || materials.empty()) return 0;
    // The model matrix applies first, then the view, and a null pointer counts as identity. The
    // shader's World therefore already includes the view.
    const GMatrix16 m = (view ? *view : GMatrix16::identity()) * (model ? *model : GMatrix16::identity());
    // Normals need the inverse transpose to stay perpendicular to the surface under uneven
    // scaling: where m doubles x, a normal's x is halved. A singular m yields a zero matrix here.
    const GMatrix16 inverse = GMatrix16::inverse(&m, m.determinant());
    const GMatrix16 wit = GMatrix16::transpose(&inverse);
    const GMatrix16 wvp = camera->projection * m;
    const GMaterial& material = materials[static_cast<size_t>(materialIndex)];
    shader->setMatrix("WorldViewProjection", wvp.data());
    shader->setMatrix("WorldInverseTranspose", wit.data());
    shader->setMatrix("World", m.data());
    shader->setMatrix("ViewInverse", camera->inverseView.data());
    shader->setFloat3("LightPosition", 0, 1000, 1000);
    shader->setFloat3v("Ambient", material.ambient);
    shader->setFloat3v("Diffuse", material.diffuse);
    shader->setFloat3v("Specular", material.specular);
    shader->setFloat("SpecularPower", material.shininess);
    registry->beginShader(effect_keys::SPRITE);
    while (shader->nextPass()) {
        shader->setPassState();
        // A colorMap of -1 stands for no texture, and UseTexture tells the effect which case
        // applies.
        if (colorMap == -1) {
            shader->setFloat("UseTexture", 0.0f);
            shader->disableTexture("TextureMap");
        } else {
            glEnable(GL_TEXTURE_2D);
            if (glIsTexture(static_cast<GLuint>(colorMap))) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(colorMap));
            }
            shader->setFloat("UseTexture", 1.0f);
            shader->setTexture("TextureMap", static_cast<unsigned>(colorMap));
            shader->enableTexture("TextureMap");
        }
        const bool withTexCoords = !texCoords.empty();
        glEnableVertexAttribArray(fx::slot::POSITION);
        glEnableVertexAttribArray(fx::slot::NORMAL);
        glBindBuffer(GL_ARRAY_BUFFER, bufferNames[BUFFER_POSITIONS]);
        // With a buffer bound, the null pointer means offset 0 into it, and stride 0 means tightly
        // packed values.
        glVertexAttribPointer(fx::slot::POSITION, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, bufferNames[BUFFER_NORMALS]);
        glVertexAttribPointer(fx::slot::NORMAL, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        if (withTexCoords) {
            glEnableVertexAttribArray(fx::slot::TEX_COORD);
            glBindBuffer(GL_ARRAY_BUFFER, bufferNames[BUFFER_TEXCOORDS]);
            glVertexAttribPointer(fx::slot::TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferNames[BUFFER_INDICES]);
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
        // A buffer left bound would make later client-memory pointers count as offsets into it, so
        // each pass unbinds what it bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(fx::slot::POSITION);
        glDisableVertexAttribArray(fx::slot::NORMAL);
        if (withTexCoords) glDisableVertexAttribArray(fx::slot::TEX_COORD);
        shader->resetPassState();
    }
    registry->endShader(effect_keys::SPRITE);
    return 0;
}
