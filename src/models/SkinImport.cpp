/*
 * Converts an Assimp node tree and its bone weights into a skeleton and a mesh posed by it.
 * ImportContext numbers the nodes, and that number is the bone index shared by weights, offset
 * matrices and bones. readVertexWeights fills in the offsets, buildSkeleton turns nodes into bones
 * with global bind transforms, and bakeBindPose combines both to move the vertices. The offsets
 * therefore have to be read before they are handed to bakeBindPose.
 */
#include "models/SkinImport.h"

#include <assimp/scene.h>

#include <cmath>
#include <functional>

#include "models/GAnimatedMesh.h"
#include "models/GSkeleton.h"

namespace {

// The node goes in before its children, so the root has index 0 and a parent precedes its
// descendants.
void collectNames(const aiNode* node, std::vector<std::string>& names) {
    names.emplace_back(node->mName.C_Str());
    for (unsigned i = 0; i < node->mNumChildren; ++i) collectNames(node->mChildren[i], names);
}

const aiNode* findInSubtree(const aiNode* node, const std::string& name) {
    if (name == node->mName.C_Str()) return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        if (const aiNode* found = findInSubtree(node->mChildren[i], name)) return found;
    }
    return nullptr;
}

// Fills a bone the caller has allocated, then allocates and fills one per child node. Nodes are
// looked up by name, so when two share a name both bones are built from the first in pre-order.
void buildBoneTree(const ImportContext& context, GBone* bone, const std::string& name, int depth) {
    const aiNode* node = findNodeByName(context.scene, name);
    if (node == nullptr) return;
    bone->index = indexOfName(context.nodeNames, node->mName.C_Str());
    // Only the scene's root has no parent node and gets -1.
    bone->parentIndex = node->mParent != nullptr ? indexOfName(context.nodeNames, node->mParent->mName.C_Str()) : -1;
    copyText(bone->name, node->mName.C_Str());
    bone->bindTransform = nodeGlobalTransform(context, bone->name);
    // A node repeating an ancestor's name would make the tree endless: the depth bounds it.
    if (depth > 256) return;
    for (unsigned i = 0; i < node->mNumChildren; ++i) {
        auto* child = new GBone();
        buildBoneTree(context, child, node->mChildren[i]->mName.C_Str(), depth + 1);
        bone->children.push_back(child);
    }
}

// Multiplying the origin by the bind transform leaves its translation, which is where the joint
// sits. The bind transforms must already be set, so this runs after buildBoneTree.
void setJointPositions(GBone* bone) {
    bone->jointPosition = bone->bindTransform * GVec4f(0, 0, 0, 1);
    bone->currentPosition = bone->jointPosition;
    bone->angles = GVec4f(0, 0, 0, 0);
    for (GBone* child : bone->children) setJointPositions(child);
}

}  // namespace

ImportContext::ImportContext(const aiScene* importedScene) : scene(importedScene) {
    if (scene != nullptr && scene->mRootNode != nullptr) collectNames(scene->mRootNode, nodeNames);
    // One identity per node keeps this list parallel to nodeNames; nodes that no mesh uses as a
    // bone keep it. A null scene leaves both lists empty.
    boneOffsets.assign(nodeNames.size(), GMatrix16::identity());
}

int indexOfName(const std::vector<std::string>& names, const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

const aiNode* findNodeByName(const aiScene* scene, const std::string& name) {
    return scene != nullptr && scene->mRootNode != nullptr ? findInSubtree(scene->mRootNode, name) : nullptr;
}

GMatrix16 toMatrix(const float* m) {
    return GMatrix16(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14],
                     m[15]);
}

// Besides returning one record per vertex, this stores each named bone's offset matrix in the
// context. If several meshes use the same bone, the mesh read last decides its offset.
std::vector<GVertexWeight> readVertexWeights(ImportContext& context, const aiMesh* mesh) {
    std::vector<GVertexWeight> records(mesh->mNumVertices);
    // Every record names its own vertex, also one that no bone weighs.
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) records[i].vertexIndex = static_cast<int>(i);
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        const int c = indexOfName(context.nodeNames, bone->mName.C_Str());
        // A bone that names no node cannot be placed in the skeleton: its weights are left out.
        if (c < 0) continue;
        context.boneOffsets[static_cast<size_t>(c)] = toMatrix(&bone->mOffsetMatrix.a1);
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = bone->mWeights[w];
            if (weight.mVertexId >= mesh->mNumVertices) continue;
            GVertexWeight& record = records[weight.mVertexId];
            record.vertexIndex = static_cast<int>(weight.mVertexId);
            // boneIndices and weights grow together: entry j of one belongs to entry j of the
            // other.
            record.boneIndices.push_back(c);
            record.weights.push_back(weight.mWeight);
        }
    }
    return records;
}

std::vector<GVertexWeight> normalizeWeights(const std::vector<GVertexWeight>& weights) {
    std::vector<GVertexWeight> out = weights;
    for (GVertexWeight& record : out) {
        float sum = 0.0f;
        for (float w : record.weights) sum += w;
        // Weights 0.5 and 0.3 add up to 0.8 and become 0.625 and 0.375. A sum of 0, as in a record
        // without bones, is left alone to avoid dividing by zero.
        if (std::fabs(1.0f - sum) > 0.0f && sum != 0.0f) {
            for (float& w : record.weights) w /= sum;
        }
    }
    return out;
}

GMatrix16 nodeGlobalTransform(const ImportContext& context, const std::string& name) {
    const aiNode* node = findNodeByName(context.scene, name);
    if (node == nullptr) return GMatrix16::identity();
    GMatrix16 m = toMatrix(&node->mTransformation.a1);
    // Each ancestor is multiplied on the left, so the node's own transform acts first: for C under
    // B under A the result is A * B * C.
    for (const aiNode* a = node->mParent; a != nullptr; a = a->mParent) m = toMatrix(&a->mTransformation.a1) * m;
    return m;
}

// Returns a skeleton with a root bone even for an empty scene; that root is then a default GBone
// without children. The steps depend on their order, since joint positions come from the bind
// transforms.
GSkeleton* buildSkeleton(const ImportContext& context) {
    auto* skeleton = new GSkeleton();
    auto* root = new GBone();
    if (!context.nodeNames.empty()) buildBoneTree(context, root, context.nodeNames[0], 0);
    setJointPositions(root);
    root->updateTransforms(nullptr);
    skeleton->rootBone = root;
    return skeleton;
}

// Replaces each weighted vertex by the weighted sum of its positions under bindTransform * offset.
// Weights should add up to 1: a sum of 0.5 would pull the vertex halfway to the origin. The result
// overwrites the input, so a second call would apply the bones again.
void bakeBindPose(GAnimatedMesh* mesh, GBone* rootBone, const std::vector<GMatrix16>& boneOffsets) {
    for (const GVertexWeight& record : mesh->vertexWeights) {
        // A vertex that no bone weighs keeps its place instead of collapsing to the origin.
        if (record.weights.empty()) continue;
        const size_t v = static_cast<size_t>(record.vertexIndex);
        if (v >= mesh->positions.size()) continue;
        const bool hasNormal = v < mesh->normals.size();
        const GVec4f position(mesh->positions[v].x, mesh->positions[v].y, mesh->positions[v].z, 1);
        // A direction: no translation (w = 0), and through the inverse transpose,
        // so that a scaled bind pose keeps normals at right angles to the surface.
        const GVec4f normal = hasNormal ? GVec4f(mesh->normals[v].x, mesh->normals[v].y, mesh->normals[v].z, 0)
                                        : GVec4f(0, 0, 0, 0);
        GVec4f p(0, 0, 0, 1), n(0, 0, 0, 1);
        for (size_t j = 0; j < record.weights.size(); ++j) {
            const int boneIndex = record.boneIndices[j];
            GBone* bone = rootBone->findBone(boneIndex);
            // A negative index turns into a huge value in the cast and is skipped too.
            if (bone == nullptr || static_cast<size_t>(boneIndex) >= boneOffsets.size()) continue;
            const GMatrix16 s = bone->bindTransform * boneOffsets[static_cast<size_t>(boneIndex)];
            // A scale of 2 along x becomes 0.5 for normals. The translation ends up in the bottom
            // row, where it affects only sn.w, which is not used.
            const GMatrix16 inverse = GMatrix16::inverse(&s, s.determinant());
            const GMatrix16 normalMatrix = GMatrix16::transpose(&inverse);
            const GVec4f sp = s * position, sn = normalMatrix * normal;
            const float w = record.weights[j];
            p.x += sp.x * w;
            p.y += sp.y * w;
            p.z += sp.z * w;
            n.x += sn.x * w;
            n.y += sn.y * w;
            n.z += sn.z * w;
        }
        mesh->positions[v] = p;
        mesh->bindPosePositions[v] = p;
        if (!hasNormal) continue;
        const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // A sum of zero length has no direction and is stored without dividing.
        if (length > 0.0f) n = GVec4f(n.x / length, n.y / length, n.z / length, 1);
        mesh->normals[v] = n;
        if (v < mesh->bindPoseNormals.size()) mesh->bindPoseNormals[v] = n;
    }
}
