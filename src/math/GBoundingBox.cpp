/*
 * Derives a box's eight corner points from its transformed minimum and maximum.
 */
#include "math/GBoundingBox.h"


int GBoundingBox::computeCorners() {
    const GVec4f& m = transformedMin;
    const GVec4f& M = transformedMax;
    // In the index, bit 0 selects maximum z, bit 1 minimum y and bit 2 maximum x.
    corners[0] = {m.x, M.y, m.z, 1};
    corners[1] = {m.x, M.y, M.z, 1};
    corners[2] = {m.x, m.y, m.z, 1};
    corners[3] = {m.x, m.y, M.z, 1};
    corners[4] = {M.x, M.y, m.z, 1};
    corners[5] = {M.x, M.y, M.z, 1};
    corners[6] = {M.x, m.y, m.z, 1};
    corners[7] = {M.x, m.y, M.z, 1};
    return 0;
}
