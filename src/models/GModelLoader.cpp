#include "models/HitBoxes.h"
#include "models/GModelLoader.h"

#include <assimp/cimport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <iostream>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "models/GModelLayout.h"
#include "models/KeyframeImport.h"
#include "models/ObjReader.h"
#include "models/SkinImport.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "platform/IsolatedRun.h"
#include "platform/PathUtil.h"

namespace {

constexpr int MODEL_TEXTURE_FLAGS = READ_ORIGIN_UL | READ_BUILD_MIPMAPS;
// Generous: the demo's models import in a fraction of a second, even under the sanitizers.
constexpr std::chrono::seconds IMPORT_TIME_LIMIT{30};

GMaterial convertMaterial(const aiMaterial* source) {
    GMaterial m;  // every colour and name at its default before the calls
    aiString name;
    aiGetMaterialString(source, "?mat.name", 0, 0, &name);
    copyText(m.name, name.C_Str());
    aiColor4D ambient(0, 0, 0, 0), diffuse(0, 0, 0, 0), specular(0, 0, 0, 0);
    aiGetMaterialColor(source, "$clr.ambient", 0, 0, &ambient);
    aiGetMaterialColor(source, "$clr.diffuse", 0, 0, &diffuse);
    aiGetMaterialColor(source, "$clr.specular", 0, 0, &specular);
    m.ambient[0] = ambient.r;
    m.ambient[1] = ambient.g;
    m.ambient[2] = ambient.b;
    m.ambientAlpha = ambient.a;
    m.diffuse[0] = diffuse.r;
    m.diffuse[1] = diffuse.g;
    m.diffuse[2] = diffuse.b;
    m.specular[0] = specular.r;
    m.specular[1] = specular.g;
    m.specular[2] = specular.b;
    m.shininess = 0.5f;
    auto texture = [&](aiTextureType type, char (&field)[MATERIAL_TEXT_SIZE]) {
        aiString path;
        aiGetMaterialTexture(source, type, 0, &path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        copyText(field, path.C_Str());  // cut at the field's size
    };
    texture(aiTextureType_AMBIENT, m.ambientTextureName);
    texture(aiTextureType_DIFFUSE, m.diffuseTextureName);
    texture(aiTextureType_REFLECTION, m.reflectionTextureName);
    texture(aiTextureType_HEIGHT, m.bumpTextureName);
    // Assimp reports a COLLADA <bump> as a normal-map slot, though the file
    // means the same relief texture that other formats give as a height map.
    if (m.bumpTextureName[0] == '\0') texture(aiTextureType_NORMALS, m.bumpTextureName);
    return m;
}

void convertVertices(const aiMesh* source, GMesh* mesh) {
    const bool withTangents = source->mTangents != nullptr && source->mBitangents != nullptr && source->mNumVertices > 0;
    const bool withTexCoords = source->mTextureCoords[0] != nullptr && source->mNumVertices > 0;
    for (unsigned i = 0; i < source->mNumVertices; ++i) {
        const aiVector3D& p = source->mVertices[i];
        mesh->positions.emplace_back(p.x, p.y, p.z, 1.0f);
        const aiVector3D n = source->mNormals != nullptr ? source->mNormals[i] : aiVector3D(0, 1, 0);
        mesh->normals.emplace_back(n.x, n.y, n.z, 1.0f);
        if (withTangents) {
            const aiVector3D& t = source->mTangents[i];
            const aiVector3D& b = source->mBitangents[i];
            mesh->tangents.emplace_back(t.x, t.y, t.z, 1.0f);
            mesh->bitangents.emplace_back(b.x, b.y, b.z, 1.0f);
        }
        if (withTexCoords) {
            const aiVector3D& t = source->mTextureCoords[0][i];
            mesh->texCoords.push_back({t.x, 1.0f - t.y});
        }
    }
    for (unsigned f = 0; f < source->mNumFaces; ++f) {
        GFace face;
        face.materialIndex = static_cast<int>(source->mMaterialIndex);
        for (unsigned k = 0; k < source->mFaces[f].mNumIndices; ++k) {
            const int index = static_cast<int>(source->mFaces[f].mIndices[k]);
            face.corners.push_back({index, index, index});
        }
        mesh->faces.push_back(std::move(face));
    }
}

bool importInTrial(const std::string& path) {
    const aiScene* trialScene = aiImportFile(path.c_str(), GModelLoader::IMPORT_FLAGS);
    return trialScene != nullptr;  // the child ends at once; nothing to release
}

constexpr const char* TRIAL_IMPORT = "import-model";
const bool trialImportRegistered = (registerIsolatedWork(TRIAL_IMPORT, importInTrial), true);

std::unique_ptr<IsolatedTrial> startTrial(const std::string& path) {
    return std::make_unique<IsolatedTrial>(TRIAL_IMPORT, path);
}

// A file's trial and, when the child read the file, its import here.
struct Imported {
    IsolatedOutcome trial;
    const aiScene* scene = nullptr;
};

// Assimp's parsers can crash or loop on a damaged file; a trial import in a
// child process keeps that from taking the demo with it. Its parse is
// deterministic, so a file the child read is read here the same way.
Imported importAfterTrial(const std::string& path, IsolatedTrial& trial) {
    Imported imported{trial.finish(IMPORT_TIME_LIMIT), nullptr};
    const IsolatedOutcome::Kind kind = imported.trial.kind;
    if (kind != IsolatedOutcome::Kind::Crashed && kind != IsolatedOutcome::Kind::TimedOut &&
        kind != IsolatedOutcome::Kind::Failed) {
        imported.scene = aiImportFile(path.c_str(), GModelLoader::IMPORT_FLAGS);
    }
    return imported;
}

// One file's import started ahead of its loadModel: its trial running in a
// child process, then (once handed to the worker) its import on a thread of
// its own. One per path.
struct StartedImport {
    std::unique_ptr<IsolatedTrial> trial;  // until the worker takes it
    std::future<Imported> result;          // once the worker has it
};

// The imports started ahead, and the thread that carries them out. One left
// uncollected (the demo ended before its loadModel) is waited for and released
// at exit.
struct StartedImports {
    std::map<std::string, StartedImport> byPath;
    std::future<void> worker;
    void release() {
        for (auto& [path, started] : byPath) {
            if (!started.result.valid()) continue;
            if (const aiScene* scene = started.result.get().scene) aiReleaseImport(scene);
        }
        byPath.clear();
        if (worker.valid()) worker.wait();
    }
    ~StartedImports() { release(); }
};

StartedImports& startedImports() {
    static StartedImports imports;
    return imports;
}

// A pipe or a device in place of a model would hold the importer until
// something writes to it (or for ever): only regular files are read.
bool existsButIsNoFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(pathFromText(path), error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

void GModelLoader::startTrialImport(const std::string& path) {
    auto& byPath = startedImports().byPath;
    if (byPath.count(path) == 0 && !existsButIsNoFile(path)) byPath[path].trial = startTrial(path);
}

void GModelLoader::importStartedTrials() {
    struct Job {
        std::string path;
        std::unique_ptr<IsolatedTrial> trial;
        std::promise<Imported> promise;
    };
    std::vector<Job> jobs;
    StartedImports& imports = startedImports();
    if (imports.worker.valid()) imports.worker.wait();  // one worker at a time
    for (auto& [path, started] : imports.byPath) {
        if (started.trial == nullptr) continue;  // the worker has it already
        jobs.push_back({path, std::move(started.trial), {}});
        started.result = jobs.back().promise.get_future();
    }
    // One after another: the other core is the one this thread leaves free.
    imports.worker = std::async(std::launch::async, [jobs = std::move(jobs)]() mutable {
        for (Job& job : jobs) job.promise.set_value(importAfterTrial(job.path, *job.trial));
    });
}

void GModelLoader::releaseStartedImports() { startedImports().release(); }

GModelLoader* GModelLoader::instance() {
    static GModelLoader* loader = new GModelLoader();
    return loader;
}

GMesh* GModelLoader::loadObjMesh(const std::string& path) { return ::loadObjMesh(path); }

GModelLayout* GModelLoader::loadModel(const std::string& path, float scale, int rootNodeIndex) {
    if (existsButIsNoFile(path)) {
        std::cout << "Model " << path << " couldn't be read\n";
        std::cerr << "Error: the model " << path << " is not a regular file" << std::endl;
        return nullptr;
    }
    // The import started ahead for this file, or one started now.
    StartedImport started;
    auto& byPath = startedImports().byPath;
    if (const auto found = byPath.find(path); found != byPath.end()) {
        started = std::move(found->second);
        byPath.erase(found);
    } else {
        started.trial = startTrial(path);
    }
    const Imported imported = started.result.valid() ? started.result.get() : importAfterTrial(path, *started.trial);
    const IsolatedOutcome& trial = imported.trial;
    if (trial.kind == IsolatedOutcome::Kind::Crashed || trial.kind == IsolatedOutcome::Kind::TimedOut) {
        std::cout << "Model " << path << " couldn't be read\n";
        std::cerr << "Error: the model importer " << trial.describe() << " on " << path << std::endl;
        return nullptr;
    }
    const aiScene* scene = imported.scene;
    if (scene == nullptr) {
        std::cout << "Model " << path << " couldn't be read\n";
        return nullptr;
    }
    std::vector<GMaterial> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) materials.push_back(convertMaterial(scene->mMaterials[i]));

    ImportContext context(scene);
    std::vector<std::vector<GVertexWeight>> meshWeights(scene->mNumMeshes);
    std::vector<GMesh*> meshes;
    bool hasBones = false;
    GTextureCache* textures = GTextureCache::instance();
    for (unsigned k = 0; k < scene->mNumMeshes; ++k) {
        const aiMesh* source = scene->mMeshes[k];
        auto* mesh = new GMesh();
        if (source->mBones != nullptr && source->mNumBones > 0) {
            hasBones = true;
            meshWeights[k] = normalizeWeights(readVertexWeights(context, source));
        }
        convertVertices(source, mesh);
        mesh->materials = materials;  // every mesh carries every material
        if (source->mMaterialIndex < mesh->materials.size()) {
            // Lit with its own material, as its faces and textures are.
            mesh->materialIndex = static_cast<int>(source->mMaterialIndex);
            const GMaterial& material = mesh->materials[source->mMaterialIndex];
            mesh->colorMap = textures->loadTexture(material.diffuseTextureName, MODEL_TEXTURE_FLAGS);
            mesh->bumpMap = textures->loadTexture(material.bumpTextureName, MODEL_TEXTURE_FLAGS);
            mesh->reflectionMap = textures->loadTexture(material.reflectionTextureName, MODEL_TEXTURE_FLAGS);
        }
        mesh->setVisible(true);
        // The sixth mesh of every hundred imported is a helper that must not be seen.
        if (importedMeshCount == 0 || importedMeshCount > 100) importedMeshCount = 0;
        importedMeshCount += 1;
        if (importedMeshCount == 6) mesh->setVisible(false);
        meshes.push_back(mesh);
    }
    GSkeleton* skeleton = hasBones ? buildSkeleton(context) : nullptr;

    auto* layout = new GModelLayout();
    for (size_t i = 0; i < meshes.size(); ++i) {
        meshes[i]->ownerModel = layout;
        auto* animated = new GAnimatedMesh(meshes[i], true);
        if (skeleton != nullptr) {
            animated->addVertexWeights(meshWeights[i]);
            bakeBindPose(animated, skeleton->rootBone, context.boneOffsets);
        }
        if (scale != 1.0f) animated->scalePositions(scale);
        layout->meshes.push_back(animated);
    }
    if (skeleton == nullptr) {
        layout->buildRootSkeleton();
    } else {
        layout->skeleton = skeleton;
        // Instances copy the skeleton and with it these boxes (the F9 display).
        attachHitBoxes(*skeleton, layout->meshes);
    }
    for (GAnimatedMesh* mesh : layout->meshes) {
        if (mesh->bitangents.empty()) mesh->computeTangents();
        mesh->createBuffers();
    }
    if (scene->mAnimations != nullptr && scene->mNumAnimations > 0) {
        importKeyframes(scene, rootNodeIndex, context.nodeNames, layout->animations, layout->keyframes);
        layout->animationState = new GAnimationState();
        layout->animationState->animations = &layout->animations;
        layout->animationState->keyframes = &layout->keyframes;
    }
    aiReleaseImport(scene);
    return layout;
}
