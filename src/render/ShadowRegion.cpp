/*
 * Works out which rectangle of the light's depth map one camera can sample. texelsSeen bounds the
 * visible receivers twice, once as a world box clipped to the view and once as the camera's
 * frustum cut to the box's depth, then projects both through the light's matrix and keeps the
 * overlap. An empty box gives no corners, and no corners give an empty rectangle, so a view that
 * sees nothing passes through every step without a special case.
 */
#include "render/ShadowRegion.h"

#include <algorithm>
#include <cmath>

#include "objects/GCamera.h"

void WorldBox::add(const GVec4f& p) {
    // The first point replaces both corners, since their initial values are no part of the box and
    // must not enter the min and max below.
    if (empty) {
        low = high = GVec4f(p.x, p.y, p.z, 1);
        empty = false;
        return;
    }
    low = GVec4f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1);
    high = GVec4f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1);
}

// Two opposite corners are enough because add works on each axis by itself: centre (1, 2, 3) with
// radius 2 gives low (-1, 0, 1) and high (3, 4, 5).
void WorldBox::addSphere(const GVec4f& c, float r) {
    add(GVec4f(c.x - r, c.y - r, c.z - r, 1));
    add(GVec4f(c.x + r, c.y + r, c.z + r, 1));
}

namespace {

// Bits 0, 1 and 2 of i pick the high side on x, y and z, so 0 to 7 visit each corner once; 5 is
// high x, low y, high z.
GVec4f corner(const WorldBox& box, int i) {
    return GVec4f((i & 1) ? box.high.x : box.low.x, (i & 2) ? box.high.y : box.low.y,
                  (i & 4) ? box.high.z : box.low.z, 1);
}

// The division by w is what makes this work for an inverted perspective matrix, whose results have
// a w other than 1. The point must not map to w = 0.
GVec4f transformPoint(const GMatrix16& m, const GVec4f& p) {
    const GVec4f q = m * GVec4f(p.x, p.y, p.z, 1);
    return GVec4f(q.x / q.w, q.y / q.w, q.z / q.w, 1);
}

float dot3(const GVec4f& a, const GVec4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

std::vector<GVec4f> frustumCornersWithin(const GCamera& camera, const WorldBox& box) {
    std::vector<GVec4f> corners;
    if (box.empty) return corners;
    const GMatrix16 clip = camera.projection * camera.view;
    const GMatrix16 unproject = GMatrix16::inverse(&clip, clip.determinant());
    const GVec4f eye = camera.inverseView * GVec4f(0, 0, 0, 1);
    // With w = 0 the direction is turned by the camera but not moved by its position.
    const GVec4f forward = camera.inverseView * GVec4f(0, 0, -1, 0);
    // Nothing of the box lies deeper than its farthest corner.
    float deepest = -INFINITY;
    for (int i = 0; i < 8; ++i) deepest = std::max(deepest, dot3(corner(box, i) - eye, forward));
    for (float x : {-1.0f, 1.0f}) {
        for (float y : {-1.0f, 1.0f}) {
            const GVec4f nearCorner = transformPoint(unproject, GVec4f(x, y, -1, 1));
            const GVec4f farCorner = transformPoint(unproject, GVec4f(x, y, 1, 1));
            const float nearDepth = dot3(nearCorner - eye, forward), farDepth = dot3(farCorner - eye, forward);
            if (deepest <= nearDepth) return {};  // all of it behind the near plane
            // Depth grows linearly along a frustum edge, so the fraction of depth is also the
            // fraction of the edge: near 1, far 101 and deepest 26 cut it at 0.25. The clamp keeps
            // the far corner when the box reaches beyond the far plane.
            const float cut = std::clamp((deepest - nearDepth) / (farDepth - nearDepth), 0.0f, 1.0f);
            corners.push_back(nearCorner);
            corners.push_back(nearCorner + (farCorner - nearCorner) * cut);
        }
    }
    return corners;
}

WorldBox visiblePart(const GCamera& camera, const WorldBox& box) {
    WorldBox seen, frustum;
    for (const GVec4f& c : frustumCornersWithin(camera, box)) frustum.add(c);
    if (frustum.empty) return seen;
    const GVec4f low(std::max(frustum.low.x, box.low.x), std::max(frustum.low.y, box.low.y),
                     std::max(frustum.low.z, box.low.z), 1);
    const GVec4f high(std::min(frustum.high.x, box.high.x), std::min(frustum.high.y, box.high.y),
                      std::min(frustum.high.z, box.high.z), 1);
    // This test must come before the adds: add sorts its points, so a low x of 5 and a high x of 3
    // would become a real box from 3 to 5.
    if (low.x > high.x || low.y > high.y || low.z > high.z) return seen;
    seen.add(low);
    seen.add(high);
    return seen;
}

void TexelRect::unite(const TexelRect& other) {
    if (other.empty()) return;
    // An empty rectangle is replaced, not merged, or its zeros would stretch the union to the
    // map's origin.
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0), y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1), y1 = std::max(y1, other.y1);
}

TexelRect texelsOf(const std::vector<GVec4f>& points, const GMatrix16& lightViewProjection, int width, int height,
                   int pad) {
    TexelRect rect;
    if (points.empty()) return rect;
    float lowX = INFINITY, lowY = INFINITY, highX = -INFINITY, highY = -INFINITY;
    for (const GVec4f& p : points) {
        const GVec4f c = lightViewProjection * GVec4f(p.x, p.y, p.z, 1);
        // A point behind the light: the hull reaches round it, so the whole map.
        if (c.w <= 0.0f) return TexelRect{0, 0, width, height};
        lowX = std::min(lowX, c.x / c.w), highX = std::max(highX, c.x / c.w);
        lowY = std::min(lowY, c.y / c.w), highY = std::max(highY, c.y / c.w);
    }
    const auto texel = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    // Rounding outward before padding counts partly covered texels: 100.4 to 200.2 with pad 4
    // becomes [96, 205). Points wholly off one side clamp to equal ends, which reads as empty.
    rect.x0 = std::clamp(static_cast<int>(std::floor(texel(lowX, width))) - pad, 0, width);
    rect.x1 = std::clamp(static_cast<int>(std::ceil(texel(highX, width))) + pad, 0, width);
    rect.y0 = std::clamp(static_cast<int>(std::floor(texel(lowY, height))) - pad, 0, height);
    rect.y1 = std::clamp(static_cast<int>(std::ceil(texel(highY, height))) + pad, 0, height);
    return rect;
}

// The corners stand for the whole box, because a projection with positive w keeps a convex shape
// inside the hull of its projected corners.
TexelRect texelsOf(const WorldBox& box, const GMatrix16& lightViewProjection, int width, int height, int pad) {
    if (box.empty) return {};
    std::vector<GVec4f> corners;
    for (int i = 0; i < 8; ++i) corners.push_back(corner(box, i));
    return texelsOf(corners, lightViewProjection, width, height, pad);
}

void TexelRect::intersect(const TexelRect& other) {
    x0 = std::max(x0, other.x0), y0 = std::max(y0, other.y0);
    x1 = std::min(x1, other.x1), y1 = std::min(y1, other.y1);
    if (empty()) *this = TexelRect{};
}

TexelRect texelsSeen(const GCamera& camera, const WorldBox& box, const GMatrix16& lightViewProjection, int width,
                     int height, int pad) {
    // Points seen lie in the box's visible part and in the cut frustum: their
    // texels in both rectangles.
    TexelRect rect = texelsOf(visiblePart(camera, box), lightViewProjection, width, height, pad);
    // Both rectangles are padded before they are intersected, so the filter's reach is kept at the
    // edges of the overlap.
    rect.intersect(texelsOf(frustumCornersWithin(camera, box), lightViewProjection, width, height, pad));
    return rect;
}
