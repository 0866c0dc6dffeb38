/*
 * Appends simple solids and surfaces to a mesh owned by the caller. Each function adds vertices
 * with a normal and texture coordinates, then joins them into triangles through the indices that
 * add returned. Nothing is cleared, so repeated calls build up one mesh. Corners are repeated
 * where faces need their own normal or texture coordinate. Coordinates are divided by tile, which
 * must therefore not be zero, and the round shapes need a positive segment count.
 */
#include "Geometry.h"

#include <algorithm>

namespace build {

namespace {
constexpr float kPi = 3.14159265358979f;
}

void quad(MeshData& mesh, V3 p0, V3 p1, V3 p2, V3 p3, float tile) {
    // Only p0, p1 and p3 set the normal, so p2 must lie in their plane. Edges along +x and +y give
    // a normal along +z.
    const V3 n = normalized(cross(p1 - p0, p3 - p0));
    // In-plane axes: along the first edge, and the one towards p3.
    const V3 axisU = normalized(p1 - p0);
    const V3 axisV = normalized(cross(n, axisU));
    // Anchor the texture in world space so neighbouring quads continue it.
    auto uv = [&](V3 p, float& u, float& v) {
        // With tile 2, a corner at x = 3 gets u = 1.5 along +x, both in the quad that ends there
        // and in the one that starts there.
        u = dot(p, axisU) / tile;
        v = dot(p, axisV) / tile;
    };
    Vertex corners[4];
    const V3 points[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        corners[i].position = points[i];
        corners[i].normal = n;
        uv(points[i], corners[i].u, corners[i].v);
    }
    const std::uint32_t a = mesh.add(corners[0]), b = mesh.add(corners[1]), c = mesh.add(corners[2]),
                        d = mesh.add(corners[3]);
    mesh.triangle(a, b, c);
    mesh.triangle(a, c, d);
}

namespace {

// Like quad, but the caller supplies the texture coordinates, for faces where the world position
// would put a joint in the wrong place.
void quadWithCoordinates(MeshData& mesh, const V3 (&points)[4], const float (&uv)[4][2]) {
    const V3 n = normalized(cross(points[1] - points[0], points[3] - points[0]));
    std::uint32_t corner[4];
    for (int i = 0; i < 4; ++i) corner[i] = mesh.add({points[i], n, uv[i][0], uv[i][1]});
    mesh.triangle(corner[0], corner[1], corner[2]);
    mesh.triangle(corner[0], corner[2], corner[3]);
}

}  // namespace

void stoneBlock(MeshData& mesh, V3 lo, V3 hi, float tile, float course) {
    // Corners 0 to 3 go round the lo.z face, and 4 to 7 repeat that order at hi.z; the index
    // tables below depend on it.
    const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // The courses: the bottom on the joint below it, the height a whole number of them.
    const float bottom = std::floor(lo.y / course) * course / tile;
    // For lo.y 10.2, hi.y 11, course 0.5 and tile 2, bottom is 20 * 0.5 / 2 = 5. The height of 1.6
    // courses rounds to 2, so top is 5.5. A very low block still gets one course.
    const float top = bottom + std::max(1.0f, std::round((hi.y - lo.y) / course)) * course / tile;
    // Sides bottom-left, bottom-right, top-right, top-left seen from outside;
    // along the wall the coordinate runs on from its neighbours.
    const int sides[4][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6}, {0, 4, 7, 3}};
    for (const auto& side : sides) {
        const V3 points[4] = {c[side[0]], c[side[1]], c[side[2]], c[side[3]]};
        // The direction runs left to right seen from outside, so it is +x on the hi.z side and -x
        // on the lo.z side.
        const V3 along = normalized(points[1] - points[0]);
        const float u0 = dot(points[0], along) / tile, u1 = dot(points[1], along) / tile;
        quadWithCoordinates(mesh, points, {{u0, bottom}, {u1, bottom}, {u1, top}, {u0, top}});
    }
    // The top: from the joint behind its far edge, so no joint runs across it.
    const V3 points[4] = {c[7], c[6], c[2], c[3]};
    const float u0 = lo.x / tile, u1 = hi.x / tile;
    // v grows from hi.z towards lo.z. With hi.z 0.3, course 0.5 and tile 2, v0 is -0.25; a depth
    // of 0.4 ends at -0.05, short of the next joint at 0.
    const float v0 = std::floor(-hi.z / course) * course / tile, v1 = v0 + (hi.z - lo.z) / tile;
    quadWithCoordinates(mesh, points, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
}

// lo must be the smaller corner on each axis: swapping a single axis would turn the faces inwards.
void box(MeshData& mesh, V3 lo, V3 hi, float tile, bool skipBottom) {
    const V3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                     {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(mesh, c[4], c[5], c[6], c[7], tile);  // +z
    quad(mesh, c[1], c[0], c[3], c[2], tile);  // -z
    quad(mesh, c[5], c[1], c[2], c[6], tile);  // +x
    quad(mesh, c[0], c[4], c[7], c[3], tile);  // -x
    quad(mesh, c[7], c[6], c[2], c[3], tile);  // top
    // This order makes the normal point down.
    if (!skipBottom) quad(mesh, c[0], c[1], c[5], c[4], tile);
}

void cylinder(MeshData& mesh, V3 base, float radius, float height, int segments, float tile) {
    // Radius 3 gives 18.85 units; with tile 4 that is 4.71 repeats, rounded to 5.
    const float circumference = 2 * kPi * radius;
    // Round the repeat so that the texture closes around the tower.
    const float repeats = std::max(1.0f, std::round(circumference / tile));
    std::uint32_t previousBottom = 0, previousTop = 0;
    // One more step than there are segments: the last pair lies on the first but has u = repeats
    // instead of 0. Sharing the first pair would squeeze the whole texture backwards into the last
    // panel.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        // Angle 0 points along +z and turns towards +x, which makes the triangles below face
        // outwards.
        const V3 n{std::sin(a), 0, std::cos(a)};
        const float u = repeats * static_cast<float>(i) / static_cast<float>(segments);
        // v comes from the world height, as on the sides of a box, so courses line up between the
        // two.
        const std::uint32_t bottom = mesh.add({base + n * radius, n, u, base.y / tile});
        const std::uint32_t top = mesh.add({base + n * radius + V3{0, height, 0}, n, u, (base.y + height) / tile});
        if (i > 0) {
            mesh.triangle(previousBottom, bottom, top);
            mesh.triangle(previousBottom, top, previousTop);
        }
        previousBottom = bottom;
        previousTop = top;
    }
}

void cone(MeshData& mesh, V3 base, float radius, float height, int segments, float tile) {
    const float slant = std::sqrt(radius * radius + height * height);
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float am = 0.5f * (a0 + a1);
        // Perpendicular to the slope: radius 3 and height 4 at angle 0 give (0, 3, 4) / 5, and the
        // slope runs along (0, 4, -3).
        auto normalAt = [&](float a) { return normalized(V3{std::sin(a) * height, radius, std::cos(a) * height}); };
        const V3 p0 = base + V3{std::sin(a0), 0, std::cos(a0)} * radius;
        const V3 p1 = base + V3{std::sin(a1), 0, std::cos(a1)} * radius;
        const V3 apex = base + V3{0, height, 0};
        const float u0 = static_cast<float>(i) / static_cast<float>(segments) * std::round(2 * kPi * radius / tile);
        const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments) * std::round(2 * kPi * radius / tile);
        const std::uint32_t a = mesh.add({p0, normalAt(a0), u0, 0});
        const std::uint32_t b = mesh.add({p1, normalAt(a1), u1, 0});
        // The apex is added anew for each segment, because its normal and u are those of the
        // segment's middle.
        const std::uint32_t c = mesh.add({apex, normalAt(am), 0.5f * (u0 + u1), slant / tile});
        mesh.triangle(a, b, c);
    }
}

void disc(MeshData& mesh, V3 center, float radius, int segments, float tile) {
    // Texture coordinates come straight from world x and z, as in grid, so a disc and a grid with
    // the same tile continue each other.
    const std::uint32_t middle = mesh.add({center, {0, 1, 0}, center.x / tile, center.z / tile});
    std::uint32_t previous = 0;
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const V3 p = center + V3{std::sin(a), 0, std::cos(a)} * radius;
        const std::uint32_t current = mesh.add({p, {0, 1, 0}, p.x / tile, p.z / tile});
        // The first ring point has no predecessor, so the fan starts at the second; the last point
        // repeats the first and closes it.
        if (i > 0) mesh.triangle(middle, previous, current);
        previous = current;
    }
}

void pyramid(MeshData& mesh, V3 lo, V3 hi, float height, float tile) {
    // The base lies at hi.y; lo gives only the x and z extent.
    const V3 apex{0.5f * (lo.x + hi.x), hi.y + height, 0.5f * (lo.z + hi.z)};
    const V3 c[4] = {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}};
    for (int i = 0; i < 4; ++i) {
        const V3 a = c[i], b = c[(i + 1) % 4];
        const V3 n = normalized(cross(b - a, apex - a));
        const float edge = length(b - a);
        // Measured from the middle of the edge, where the slope is steepest: a 6 by 6 base with
        // height 4 gives 5. On an oblong base the two pairs of faces differ.
        const float slant = length(apex - (a + b) * 0.5f);
        const std::uint32_t ia = mesh.add({a, n, 0, 0});
        const std::uint32_t ib = mesh.add({b, n, edge / tile, 0});
        const std::uint32_t ic = mesh.add({apex, n, 0.5f * edge / tile, slant / tile});
        mesh.triangle(ia, ib, ic);
    }
}

void grid(MeshData& mesh, float x0, float z0, float x1, float z1, float y, int cellsX, int cellsZ, float tile) {
    // Vertices already in the mesh shift the grid's indices by this much.
    const std::uint32_t first = static_cast<std::uint32_t>(mesh.vertices.size());
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            const float x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(cellsX);
            const float z = z0 + (z1 - z0) * static_cast<float>(j) / static_cast<float>(cellsZ);
            mesh.add({{x, y, z}, {0, 1, 0}, x / tile, z / tile});
        }
    }
    // Rows hold cellsX + 1 points: with 4 cells, at(2, 1) is first + 7. Neighbouring cells share
    // these vertices.
    const auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(j * (cellsX + 1) + i); };
    for (int j = 0; j < cellsZ; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            // Counter-clockwise seen from above (+y): z grows towards the viewer.
            mesh.triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

}  // namespace build
