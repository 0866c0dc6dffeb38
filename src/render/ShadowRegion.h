#pragma once

#include <vector>

#include "math/GMatrix16.h"
#include "math/GVec4f.h"

class GCamera;

// The part of the light's depth map a frame can sample: the shadow pass
// clears and draws only there. A point is looked up in the map only where a
// view of the frame sees a shadow receiver (an instance), so the map's texels
// outside the light's view of those visible parts, widened by the reach of
// the shadow filter, are never read.

// An axis-aligned box in world space; empty until a point is added.
struct WorldBox {
    GVec4f low, high;
    bool empty = true;
    void add(const GVec4f& point);
    void addSphere(const GVec4f& center, float radius);
};

// The part of box the camera can see, as a box: the camera's frustum cut at
// the box's farthest depth, boxed, and intersected with it.
WorldBox visiblePart(const GCamera& camera, const WorldBox& box);

// The corners of the camera's frustum cut at the box's farthest depth (none
// when the box lies wholly behind the near plane).
std::vector<GVec4f> frustumCornersWithin(const GCamera& camera, const WorldBox& box);

// Texels [x0, x1) x [y0, y1) of a width x height map.
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void unite(const TexelRect& other);
    void intersect(const TexelRect& other);
};

// The texels the box covers in the light's view (lightViewProjection maps the
// world to the light's clip space), widened by pad texels, within the map.
TexelRect texelsOf(const WorldBox& box, const GMatrix16& lightViewProjection, int width, int height, int pad);
// The same for any set of points (their hull's rectangle); empty for none.
TexelRect texelsOf(const std::vector<GVec4f>& points, const GMatrix16& lightViewProjection, int width, int height,
                   int pad);
// The texels the camera can read of the box: the box's texels and its cut
// frustum's texels in common. Tighter than the box of the visible part when
// the view runs across the light's.
TexelRect texelsSeen(const GCamera& camera, const WorldBox& box, const GMatrix16& lightViewProjection, int width,
                     int height, int pad);
