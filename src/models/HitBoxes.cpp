/*
 * Assigns each weighted vertex to its strongest bone and grows one min/max pair per bone index
 * across all meshes. A second pass turns each pair into a box on the bone with that index. Records
 * with an out-of-range vertex or no bone are skipped.
 */
#include "models/HitBoxes.h"

#include <map>

#include "math/GBoundingBox.h"
#include "models/GAnimatedMesh.h"
#include "models/GBone.h"
#include "models/GSkeleton.h"

namespace {

struct Bounds {
    GVec4f min, max;
};

int strongestBone(const GVertexWeight& record) {
    size_t best = 0;
    // Only a strictly greater weight replaces the best, so weights 0.4, 0.4, 0.2 keep the first
    // bone.
    for (size_t k = 1; k < record.weights.size() && k < record.boneIndices.size(); ++k) {
        if (record.weights[k] > record.weights[best]) best = k;
    }
    return record.boneIndices.empty() ? -1 : record.boneIndices[best];
}

}  // namespace

void attachHitBoxes(GSkeleton& skeleton, const std::vector<GAnimatedMesh*>& meshes) {
    if (skeleton.rootBone == nullptr) return;
    std::map<int, Bounds> bounds;
    for (const GAnimatedMesh* mesh : meshes) {
        for (const GVertexWeight& record : mesh->vertexWeights) {
            if (record.vertexIndex < 0 || static_cast<size_t>(record.vertexIndex) >= mesh->positions.size()) continue;
            const int bone = strongestBone(record);
            if (bone < 0) continue;
            const GVec4f& p = mesh->positions[static_cast<size_t>(record.vertexIndex)];
            // Both corners start at the bone's first vertex rather than at zero, so the box does
            // not stretch to the origin.
            auto [it, inserted] = bounds.try_emplace(bone, Bounds{p, p});
            if (inserted) continue;
            growBounds(it->second.min, it->second.max, p);
        }
    }
    for (const auto& [index, b] : bounds) {
        GBone* bone = skeleton.rootBone->findBone(index);
        if (bone == nullptr || bone->hitBox != nullptr) continue;
        auto* box = new GBoundingBox();
        box->localMin = GVec4f(b.min.x, b.min.y, b.min.z, 1);
        box->localMax = GVec4f(b.max.x, b.max.y, b.max.z, 1);
        box->transformedMin = box->localMin;
        box->transformedMax = box->localMax;
        box->computeCorners();
        bone->hitBox = box;
    }
}
