#pragma once

#include <string>
#include <vector>

#include "math/GMatrix16.h"
#include "models/MeshRecords.h"

struct aiScene;
struct aiNode;
struct aiMesh;
class GSkeleton;
class GBone;
class GAnimatedMesh;

// What one model import works on: the scene, every node name in depth-first
// pre-order (a name's position is its bone index) and one offset matrix per node.
struct ImportContext {
    explicit ImportContext(const aiScene* scene);

    const aiScene* scene;
    std::vector<std::string> nodeNames;
    std::vector<GMatrix16> boneOffsets;
};

// Position of the first entry equal to name, or -1.
int indexOfName(const std::vector<std::string>& names, const std::string& name);
// The first node in pre-order from the root with exactly that name, or null.
const aiNode* findNodeByName(const aiScene* scene, const std::string& name);
// Assimp's row-major matrix element by element (both act on column vectors).
GMatrix16 toMatrix(const float* rowMajor16);

std::vector<GVertexWeight> readVertexWeights(ImportContext& context, const aiMesh* mesh);
std::vector<GVertexWeight> normalizeWeights(const std::vector<GVertexWeight>& weights);
GSkeleton* buildSkeleton(const ImportContext& context);
GMatrix16 nodeGlobalTransform(const ImportContext& context, const std::string& name);
void bakeBindPose(GAnimatedMesh* mesh, GBone* rootBone, const std::vector<GMatrix16>& boneOffsets);
