#pragma once

#include <array>
#include <string>
#include <vector>

#include "Geometry.h"

// The animated character: a stocky dwarf with helmet, beard, tunic, belt, boots
// and an axe, skinned to a bone tree whose first node below the root is
// "middle" (the hips), with one looping dance.
namespace dwarf {

struct Bone {
    std::string name;
    int parent;  // -1 for the root
    V3 joint;    // bind pose, model space
};

// A joint rotation as standard right-handed angles in degrees, applied
// R_x(x) R_y(y) R_z(z) to column vectors, relative to the bind pose.
struct JointAngles {
    float x = 0, y = 0, z = 0;
};

struct Pose {
    int tick;
    std::vector<JointAngles> angles;  // one per bone
    V3 hipOffset;                     // added to the whole skeleton
};

const std::vector<Bone>& skeleton();
std::vector<Pose> dance();

// Writes the .x file; textures are named as "<textureFolder>/dwarf_*.tga".
void writeModel(const std::string& path, const std::string& textureFolder);
// The character textures, written into `folder` as the model names them.
void writeTextures(const std::string& folder);

// The rotation matrix (rows) a rotation key must hold after import so that the
// playback pipeline rebuilds the given joint rotation.
std::array<float, 9> importedKeyMatrix(const JointAngles& angles);

}  // namespace dwarf
