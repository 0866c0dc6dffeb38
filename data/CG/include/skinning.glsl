// Four bone influences per vertex, each (bone index as a float, weight), in
// attributes 9 to 12. The including effect declares BoneTransformations.
in vec2 aBone0;
in vec2 aBone1;
in vec2 aBone2;
in vec2 aBone3;

mat4 boneMatrix(vec2 influence) {
    return BoneTransformations[int(influence.x + 0.5)] * influence.y;
}

// The blended bone matrix. A vertex that no bone weighs follows the root bone.
mat4 skinMatrix() {
    float total = aBone0.y + aBone1.y + aBone2.y + aBone3.y;
    if (total <= 0.0) {
        return BoneTransformations[0];
    }
    mat4 blended = boneMatrix(aBone0) + boneMatrix(aBone1) + boneMatrix(aBone2) + boneMatrix(aBone3);
    return blended * (1.0 / total);
}
