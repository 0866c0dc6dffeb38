// Our skin, skeleton and keyframe conversion on scenes Assimp reads from
// memory (DirectX text files, as the demo's characters are written).
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdint>
#include <vector>

#include "models/Animation.h"
#include "models/GAnimatedMesh.h"
#include "models/GModelLoader.h"
#include "models/GSkeleton.h"
#include "models/KeyframeImport.h"
#include "models/SkinImport.h"
#include "platform/IsolatedRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Assimp asserts a non-empty buffer (the demo reads files by name, where an
    // empty file is an ordinary error).
    if (size == 0) return 0;
    // As in the demo, a trial import in a child process first: a crash inside
    // Assimp's own parsers ends only the child (the demo then reports the file
    // as unreadable), so the run goes on to fuzz our conversion.
    const auto trial = runIsolated(
        [&] {
            return aiImportFileFromMemory(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                                          GModelLoader::IMPORT_FLAGS, "x") != nullptr;
        },
        std::chrono::seconds(10));
    if (trial.kind != IsolatedOutcome::Kind::Succeeded) return 0;
    const aiScene* scene = aiImportFileFromMemory(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                                                  GModelLoader::IMPORT_FLAGS, "x");
    if (scene == nullptr) return 0;
    ImportContext context(scene);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* source = scene->mMeshes[m];
        normalizeWeights(readVertexWeights(context, source));
    }
    GSkeleton* skeleton = buildSkeleton(context);
    if (skeleton != nullptr && scene->mNumMeshes > 0) {
        GMesh mesh;
        const aiMesh* first = scene->mMeshes[0];
        for (unsigned v = 0; v < first->mNumVertices; ++v) {
            mesh.positions.emplace_back(first->mVertices[v].x, first->mVertices[v].y, first->mVertices[v].z, 1.0f);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f, 0.0f);
        }
        GAnimatedMesh animated(&mesh, false);
        bakeBindPose(&animated, skeleton->rootBone, context.boneOffsets);
    }
    std::vector<GAnimation> animations;
    std::vector<GKeyframe> keyframes;
    importKeyframes(scene, 1, context.nodeNames, animations, keyframes);
    delete skeleton;
    aiReleaseImport(scene);
    return 0;
}
