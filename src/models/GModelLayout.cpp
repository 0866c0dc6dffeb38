/*
 * Owns the loaded meshes of a model and draws them with the layout's own world matrix. Bounds are
 * built on first request and then kept, the sphere from the box and the box from the mesh
 * positions, so the meshes must be in place before either is asked for. Both getters give null
 * until there is a skeleton, which buildRootSkeleton supplies for a model without bones.
 */
#include "models/GModelLayout.h"

#include "math/GBoundingBox.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

GModelLayout::GModelLayout() { worldMatrix = GMatrix16::identity(); }

GModelLayout::~GModelLayout() {
    for (GAnimatedMesh* mesh : meshes) delete mesh;
}

int GModelLayout::render(double time, double dt, const GMatrix16* view, const GMatrix16*, int flags) {
    const GMatrix16 world = worldMatrix;
    for (GAnimatedMesh* mesh : meshes) mesh->render(time, dt, view, &world, flags);
    if ((GScene::instance().flags & SCENE_DRAW_SKELETONS) && skeleton != nullptr) {
        skeleton->render(time, dt, view, &world, flags);
    }
    return 0;
}

int GModelLayout::renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16*, int flags) {
    const GMatrix16 world = worldMatrix;
    for (GAnimatedMesh* mesh : meshes) mesh->renderSprites(time, dt, view, &world, flags);
    return 0;
}

GBoundingBox* GModelLayout::getBoundingBox() {
    if (skeleton == nullptr) return nullptr;
    if (boundingBox == nullptr) {
        boundingBox = new GBoundingBox();
        computeBoundingBox();
    }
    return boundingBox;
}

GBoundingSphere* GModelLayout::getBoundingSphere() {
    if (skeleton == nullptr) return nullptr;
    if (boundingSphere == nullptr) {
        getBoundingBox();
        boundingSphere = new GBoundingSphere();
        // updateBoundingSphere returns at once while the sphere is null, so it is allocated first.
        updateBoundingSphere(0);
    }
    return boundingSphere;
}

int GModelLayout::computeBoundingBox() {
    if (boundingBox == nullptr) boundingBox = new GBoundingBox();
    bool first = true;
    for (const GAnimatedMesh* mesh : meshes) {
        for (const GVec4f& p : mesh->positions) {
            // Starting from the first vertex keeps the origin out: points at x = 5 and x = 7 give
            // 5 to 7, not 0 to 7.
            if (first) {
                boundingBox->localMin = p;
                boundingBox->localMax = p;
                first = false;
                continue;
            }
            growBounds(boundingBox->localMin, boundingBox->localMax, p);
        }
    }
    boundingBox->computeCorners();
    return 0;
}

int GModelLayout::buildRootSkeleton() {
    GVec4f lo(0, 0, 0, 0), hi(0, 0, 0, 0);
    for (GAnimatedMesh* mesh : meshes) {
        // Clearing first lets a repeated call replace the weights rather than add to them.
        mesh->vertexWeights.clear();
        for (size_t j = 0; j < mesh->positions.size(); ++j) {
            const GVec4f& p = mesh->positions[j];
            growBounds(lo, hi, p);
            mesh->vertexWeights.push_back({static_cast<int>(j), {0}, {1.0f}});
        }
    }
    auto* bone = new GBone();
    bone->index = 0;
    bone->parentIndex = -1;
    copyText(bone->name, "Root");
    const GVec4f middle = lo + (hi - lo) * 0.5f;
    bone->jointPosition = GVec4f(middle.x, middle.y, middle.z, 1);
    // jointPosition stays in model space, while this one includes the model's placement.
    bone->currentPosition = GVec4f(middle.x + modelPosition.x, middle.y + modelPosition.y, middle.z + modelPosition.z, 1);
    // Pointers to the former skeleton or its bones are invalid from here on.
    delete skeleton;
    skeleton = new GSkeleton();
    skeleton->rootBone = bone;
    return 0;
}
