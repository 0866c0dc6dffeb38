#pragma once

#include <vector>

class GAnimatedMesh;
class GSkeleton;

// Gives every bone that is the strongest influence of at least one vertex a hit
// box around those vertices, in the bind-pose model space the meshes are in (the
// space the bone's globalTransform maps from). On a tie the influence listed
// first wins. Bones that already have a box keep it.
void attachHitBoxes(GSkeleton& skeleton, const std::vector<GAnimatedMesh*>& meshes);
