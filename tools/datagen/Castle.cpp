#include "Castle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Collada.h"
#include "Noise.h"

namespace {

using namespace castle;
constexpr float kPi = 3.14159265358979f;
constexpr float WALL_THICKNESS = 16.0f;
constexpr float WALL_TOP = -80.0f;
constexpr float COURSE = TILE / 8;  // the stone texture's rows of blocks
// The passage is 40 wide and centred on CENTER_X = 20; gatehouse, lintel, drawbridge and gate
// leaves are all placed from these two values.
constexpr float GATE_X0 = 0.0f, GATE_X1 = 40.0f;

}  // namespace

// Height of the land outside the courtyard: the berm, the moat's banks and bed,
// then meadows rising into low hills far out.
float castle::terrainHeight(float x, float z) {
    const float d = std::max(std::abs(x - CENTER_X), std::abs(z - CENTER_Z));
    float h = GROUND_Y;
    const float bank = 15.0f, depth = 42.0f;
    if (d > MOAT_INNER && d < MOAT_OUTER) {
        h -= depth * noise::smoothstep(MOAT_INNER, MOAT_INNER + bank, d) * (1.0f - noise::smoothstep(MOAT_OUTER - bank, MOAT_OUTER, d));
    }
    const float r = std::hypot(x - CENTER_X, z - CENTER_Z);
    const float hills = noise::smoothstep(600.0f, 1400.0f, r);
    h += hills * 220.0f * noise::fbm2(x / 700.0f + 3.0f, z / 700.0f + 7.0f, 3, 401);
    h += noise::smoothstep(MOAT_OUTER + 20.0f, 700.0f, r) * 6.0f * (noise::fbm2(x / 90.0f, z / 90.0f, 2, 402) - 0.5f);
    return h;
}

namespace {

constexpr float ARC_STEP = 2.0f;  // the steps the length along the surface is summed in
constexpr float FAR_EDGE = -1600.0f;       // where the land begins, on both axes
constexpr float WARP_WAVELENGTH = 600.0f;  // how far apart the warp's hills and hollows lie
constexpr float WARP_TILES = 0.6f;         // how far it moves the texture at most, in repeats

// The length along the land from FAR_EDGE to each of `ends` (rising), summed
// in steps of ARC_STEP and the rest of a step: the same sums for any list.
std::vector<float> lengthsAlong(const std::vector<float>& ends, const std::function<float(float)>& height) {
    std::vector<float> lengths;
    float length = 0.0f, t = FAR_EDGE, previous = height(FAR_EDGE);
    for (const float end : ends) {
        for (; t + ARC_STEP <= end + 1e-3f; t += ARC_STEP) {
            const float h = height(t + ARC_STEP);
            length += std::hypot(ARC_STEP, h - previous);
            previous = h;
        }
        lengths.push_back(length + std::hypot(end - t, height(end) - previous));
    }
    return lengths;
}

// A slow warp of both coordinates: neighbouring repeats are moved apart by
// different amounts, so no row of them lines up across the land.
castle::TextureCoordinates warped(float x, float z, float u, float v) {
    const float wx = x / WARP_WAVELENGTH, wz = z / WARP_WAVELENGTH;
    return {u + WARP_TILES * (noise::fbm2(wx, wz, 2, 403) - 0.5f) * 2.0f,
            v + WARP_TILES * (noise::fbm2(wx + 17.3f, wz + 5.1f, 2, 404) - 0.5f) * 2.0f};
}

}  // namespace

castle::TextureCoordinates castle::meadowCoordinates(float x, float z) {
    const float u = lengthsAlong({x}, [z](float t) { return terrainHeight(t, z); }).front() / TILE;
    const float v = lengthsAlong({z}, [x](float t) { return terrainHeight(x, t); }).front() / TILE;
    return warped(x, z, u, v);
}

namespace {

std::vector<float> terrainLines() {
    // Fine lines near the castle, coarse ones far out, all on the castle's 10-unit raster.
    std::vector<float> lines;
    for (float v = -1600.0f; v < CENTER_X - 400.0f; v += 100.0f) lines.push_back(v);
    // These 81 lines run from -380 to 420, between coarse ones that end at -400 and resume at 500.
    // The list must stay in ascending order and must keep k = -23 and 23: they give -210 and 250,
    // the courtyard's edges, where ground() cuts its hole.
    for (int k = -40; k <= 40; ++k) lines.push_back(CENTER_X + 10.0f * static_cast<float>(k));
    for (float v = 500.0f; v <= 1640.0f; v += 100.0f) lines.push_back(v);
    return lines;
}

}  // namespace

MeshData castle::groundMesh() {
    MeshData mesh{"ground", "grass", {}, {}};
    const std::vector<float> xs = terrainLines(), zs = terrainLines();
    const float courtyard = WALL_HALF + 5.0f;  // the courtyard mesh covers inside this
    std::vector<std::uint32_t> index(xs.size() * zs.size());
    // The lengths along the surface to every line, row by row and column by
    // column: the sums meadowCoordinates makes for each point on its own.
    std::vector<std::vector<float>> us, vs;
    for (const float z : zs) us.push_back(lengthsAlong(xs, [z](float t) { return terrainHeight(t, z); }));
    for (const float x : xs) vs.push_back(lengthsAlong(zs, [x](float t) { return terrainHeight(x, t); }));
    for (size_t j = 0; j < zs.size(); ++j) {
        for (size_t i = 0; i < xs.size(); ++i) {
            const float x = xs[i], z = zs[j], e = 2.0f;
            const float h = terrainHeight(x, z);
            const V3 n = normalized({terrainHeight(x - e, z) - terrainHeight(x + e, z), 2 * e,
                                     terrainHeight(x, z - e) - terrainHeight(x, z + e)});
            const TextureCoordinates uv = warped(x, z, us[j][i] / TILE, vs[i][j] / TILE);
            index[j * xs.size() + i] = mesh.add({{x, h, z}, n, uv.u, uv.v});
        }
    }
    for (size_t j = 0; j + 1 < zs.size(); ++j) {
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Cells on the courtyard's edge count as inside: drawn twice at one height they would flicker.
            const auto under = [&](float v, float centre) { return std::abs(v - centre) <= courtyard + 0.01f; };
            const bool inside = under(xs[i], CENTER_X) && under(xs[i + 1], CENTER_X) && under(zs[j], CENTER_Z) &&
                                under(zs[j + 1], CENTER_Z);
            if (inside) continue;
            const auto at = [&](size_t a, size_t b) { return index[b * xs.size() + a]; };
            mesh.triangle(at(i, j), at(i, j + 1), at(i + 1, j + 1));
            mesh.triangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
    }
    return mesh;
}

namespace {

MeshData moatWater() {
    MeshData mesh{"moat_water", "water", {}, {}};
    const float i0 = MOAT_INNER, o = MOAT_OUTER;
    const float cx = CENTER_X, cz = CENTER_Z;
    const int across = 7, along = 65;
    // North and south take the corners at the full 650 width, west and east fill the 510 between
    // them, so no water lies twice. The counts give 10-unit cells: 650 / 65, 70 / 7 and 510 / 51.
    build::grid(mesh, cx - o, cz - o, cx + o, cz - i0, MOAT_WATER_Y, along, across, TILE);        // north
    build::grid(mesh, cx - o, cz + i0, cx + o, cz + o, MOAT_WATER_Y, along, across, TILE);        // south
    build::grid(mesh, cx - o, cz - i0, cx - i0, cz + i0, MOAT_WATER_Y, across, 51, TILE);         // west
    build::grid(mesh, cx + i0, cz - i0, cx + o, cz + i0, MOAT_WATER_Y, across, 51, TILE);         // east
    return mesh;
}

MeshData poolWater() {
    // A polar grid: rings of quads out to the basin's inner wall.
    MeshData mesh{"pool_water", "water", {}, {}};
    const int rings = 6, segments = 32;
    const V3 c{POOL_X, POOL_WATER_Y, POOL_Z};
    const std::uint32_t center = mesh.add({c, {0, 1, 0}, c.x / TILE, c.z / TILE});
    std::vector<std::uint32_t> previous;
    for (int r = 1; r <= rings; ++r) {
        std::vector<std::uint32_t> ring;
        const float radius = POOL_RADIUS * static_cast<float>(r) / rings;
        for (int s = 0; s < segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / segments;
            const V3 p = c + V3{std::sin(a), 0, std::cos(a)} * radius;
            ring.push_back(mesh.add({p, {0, 1, 0}, p.x / TILE, p.z / TILE}));
        }
        for (int s = 0; s < segments; ++s) {
            // Segment 31 joins back to vertex 0, so the ring closes on shared vertices.
            const int t = (s + 1) % segments;
            // The first ring has nothing but the centre inside it and `previous` is still empty,
            // so it becomes a fan; later rings join the one before with two triangles per segment.
            if (r == 1) {
                mesh.triangle(center, ring[s], ring[t]);
            } else {
                mesh.triangle(previous[s], ring[s], ring[t]);
                mesh.triangle(previous[s], ring[t], previous[t]);
            }
        }
        previous = ring;
    }
    return mesh;
}

MeshData courtyard() {
    MeshData mesh{"courtyard", "cobbles", {}, {}};
    const float h = WALL_HALF + 5.0f;
    // The edge, 230 from the centre, runs under the walls, which cover 217 to 233, so the seam
    // with the ground is hidden except at the gate.
    build::grid(mesh, CENTER_X - h, CENTER_Z - h, CENTER_X + h, CENTER_Z + h, GROUND_Y, 23, 23, TILE);
    return mesh;
}

// Merlons on a wall top from a to b (along x or z), standing on the outer face
// given by a; `outward` tells on which side of that face the wall lies.
void merlons(MeshData& mesh, V3 a, V3 b, float outward, bool alongX, float top) {
    const float length = alongX ? b.x - a.x : b.z - a.z;
    // Merlons repeat every 16 units: 4 free, 8 of stone, 4 free. The count is cut to whole ones
    // and the rest stays empty at b's end: the north wall's 390 units give 24, with 6 left over.
    // Only b's coordinate along the wall is read, which is why callers can pass 0 for the other.
    const int count = static_cast<int>(length / 16.0f);
    for (int i = 0; i < count; ++i) {
        const float s = (alongX ? a.x : a.z) + 16.0f * static_cast<float>(i) + 4.0f;
        if (alongX) {
            // The 4-deep block must stand on the wall, so it reaches back from a face on the plus
            // side and forward from one on the minus side.
            const float z0 = outward > 0 ? a.z - 4.0f : a.z;
            build::stoneBlock(mesh, {s, top, z0}, {s + 8.0f, top + 10.0f, z0 + 4.0f}, TILE, COURSE);
        } else {
            const float x0 = outward > 0 ? a.x - 4.0f : a.x;
            build::stoneBlock(mesh, {x0, top, s}, {x0 + 4.0f, top + 10.0f, s + 8.0f}, TILE, COURSE);
        }
    }
}

MeshData walls() {
    MeshData mesh{"walls", "stone", {}, {}};
    const float t = WALL_THICKNESS / 2, cx = CENTER_X, cz = CENTER_Z, w = WALL_HALF;
    const float y0 = GROUND_Y, y1 = WALL_TOP;
    // North and the two sides run corner to corner; the south wall leaves the gate open.
    build::box(mesh, {cx - w, y0, cz - w - t}, {cx + w, y1, cz - w + t}, TILE);
    // The wall boxes overlap inside a corner and leave a notch outside it; the corner towers,
    // radius 28, cover both.
    build::box(mesh, {cx - w - t, y0, cz - w}, {cx - w + t, y1, cz + w}, TILE);
    build::box(mesh, {cx + w - t, y0, cz - w}, {cx + w + t, y1, cz + w}, TILE);
    build::box(mesh, {cx - w, y0, cz + w - t}, {GATE_X0 - 24.0f, y1, cz + w + t}, TILE);
    build::box(mesh, {GATE_X1 + 24.0f, y0, cz + w - t}, {cx + w, y1, cz + w + t}, TILE);
    // Starting 30 from the corners keeps the rows clear of the towers' radius of 28.
    merlons(mesh, {cx - w + 30, y1, cz - w - t}, {cx + w - 30, y1, 0}, -1, true, y1);
    merlons(mesh, {cx - w + 30, y1, cz + w + t}, {GATE_X0 - 24.0f, y1, 0}, 1, true, y1);
    merlons(mesh, {GATE_X1 + 24.0f, y1, cz + w + t}, {cx + w - 30, y1, 0}, 1, true, y1);
    merlons(mesh, {cx - w - t, y1, cz - w + 30}, {0, y1, cz + w - 30}, -1, false, y1);
    merlons(mesh, {cx + w + t, y1, cz - w + 30}, {0, y1, cz + w - 30}, 1, false, y1);
    // Gatehouse: two towers flanking the gate and the lintel over the passage.
    const float gz0 = cz + w - 14.0f, gz1 = cz + w + 22.0f, gTop = -56.0f;
    build::box(mesh, {GATE_X0 - 24.0f, y0, gz0}, {GATE_X0, gTop, gz1}, TILE);
    build::box(mesh, {GATE_X1, y0, gz0}, {GATE_X1 + 24.0f, gTop, gz1}, TILE);
    // The underside at -100 leaves a passage 48 high; the gate leaves in woodwork() end at -102 to
    // fit beneath it.
    build::box(mesh, {GATE_X0, -100.0f, gz0 + 2.0f}, {GATE_X1, gTop, gz1 - 2.0f}, TILE, false);
    merlons(mesh, {GATE_X0 - 24.0f, gTop, gz1}, {GATE_X1 + 24.0f, gTop, 0}, 1, true, gTop);
    return mesh;
}

MeshData keepHull() {
    // A collision hull around the keep: it must never be drawn.
    MeshData mesh{"keep_hull", "hull", {}, {}};
    // Clears the keep's walls by 6 and starts 2 below the ground. It has to grow with keep(), its
    // roof and its door if those do.
    build::box(mesh, {-176.0f, -150.0f, -176.0f}, {-64.0f, 96.0f, -64.0f}, 32.0f, false);
    return mesh;
}

MeshData towers() {
    MeshData mesh{"towers", "stone", {}, {}};
    const float w = WALL_HALF;
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            const V3 base{CENTER_X + sx * w, GROUND_Y, CENTER_Z + sz * w};
            // The top is at -148 + 108 = -40, the height at which roofs() sets the cones, whose
            // radius of 33 overhangs by 5. Change them together.
            build::cylinder(mesh, base, 28.0f, 108.0f, 24, TILE);
            build::disc(mesh, base + V3{0, 108.0f, 0}, 28.0f, 24, TILE);
        }
    }
    return mesh;
}

MeshData keep() {
    MeshData mesh{"keep", "stone", {}, {}};
    const float top = 30.0f;
    build::box(mesh, {-170.0f, GROUND_Y, -170.0f}, {-70.0f, top, -70.0f}, TILE);
    // Rows start 4 in from the corners, the depth of a merlon, so those of adjoining sides do not
    // run into each other.
    merlons(mesh, {-166.0f, top, -70.0f}, {-74.0f, top, 0}, 1, true, top);
    merlons(mesh, {-166.0f, top, -170.0f}, {-74.0f, top, 0}, -1, true, top);
    merlons(mesh, {-170.0f, top, -166.0f}, {0, top, -74.0f}, -1, false, top);
    merlons(mesh, {-70.0f, top, -166.0f}, {0, top, -74.0f}, 1, false, top);
    // A door facing the courtyard and a ring of windows.
    build::box(mesh, {-128.0f, GROUND_Y, -70.0f}, {-112.0f, -120.0f, -68.0f}, TILE);
    return mesh;
}

MeshData roofs() {
    MeshData mesh{"roofs", "roof", {}, {}};
    const float w = WALL_HALF;
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sz : {-1.0f, 1.0f}) {
            build::cone(mesh, {CENTER_X + sx * w, -40.0f, CENTER_Z + sz * w}, 33.0f, 55.0f, 24, 32.0f);
        }
    }
    // The base stands 8 in from the keep's edge, which leaves 4 behind the merlons.
    build::pyramid(mesh, {-162.0f, 30.0f, -162.0f}, {-78.0f, 30.0f, -78.0f}, 58.0f, 32.0f);
    return mesh;
}

MeshData woodwork() {
    MeshData mesh{"wood", "wood", {}, {}};
    // This is 267, the gatehouse front (gz1 in walls()). The bridge starts there and ends 8 beyond
    // the moat's outer edge, on the far bank.
    const float gateZ = CENTER_Z + WALL_HALF + 22.0f;
    // The lowered drawbridge across the moat, and the open gate leaves.
    build::box(mesh, {GATE_X0 + 2.0f, GROUND_Y - 2.0f, gateZ}, {GATE_X1 - 2.0f, GROUND_Y + 2.0f, CENTER_Z + MOAT_OUTER + 8.0f}, 32.0f, false);
    build::box(mesh, {GATE_X0, GROUND_Y, CENTER_Z + WALL_HALF - 14.0f}, {GATE_X0 + 3.0f, -102.0f, CENTER_Z + WALL_HALF + 4.0f}, 32.0f);
    build::box(mesh, {GATE_X1 - 3.0f, GROUND_Y, CENTER_Z + WALL_HALF - 14.0f}, {GATE_X1, -102.0f, CENTER_Z + WALL_HALF + 4.0f}, 32.0f);
    // The keep's door.
    build::box(mesh, {-126.0f, GROUND_Y, -68.0f}, {-114.0f, -124.0f, -67.0f}, 32.0f);
    return mesh;
}

MeshData poolRim() {
    MeshData mesh{"pool_rim", "stone", {}, {}};
    const V3 base{POOL_X, GROUND_Y, POOL_Z};
    const float inner = POOL_RADIUS, outer = POOL_RADIUS + 4.0f, height = 10.0f;
    build::cylinder(mesh, base, outer, height, 32, 32.0f);
    // The inner wall faces the water: a cylinder turned inside out.
    MeshData inside;
    build::cylinder(inside, base, inner, height, 32, 32.0f);
    // Taken before the copy loop adds vertices: the inner cylinder's indices count from 0 and must
    // be shifted past the outer one's.
    const std::uint32_t offset = static_cast<std::uint32_t>(mesh.vertices.size());
    for (Vertex v : inside.vertices) {
        v.normal = v.normal * -1.0f;
        mesh.add(v);
    }
    for (size_t i = 0; i < inside.indices.size(); i += 3) {
        // Swapping the last two corners reverses the winding to agree with the flipped normals.
        mesh.triangle(offset + inside.indices[i], offset + inside.indices[i + 2], offset + inside.indices[i + 1]);
    }
    // The rim's top ring.
    const int segments = 32;
    for (int s = 0; s < segments; ++s) {
        // The last a1 is a full turn, which closes the ring. `segments` has to equal the 32 given
        // to both cylinders for the edges to meet.
        const float a0 = 2 * kPi * static_cast<float>(s) / segments, a1 = 2 * kPi * static_cast<float>(s + 1) / segments;
        const V3 top{0, height, 0};
        const V3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)};
        build::quad(mesh, base + top + d0 * outer, base + top + d1 * outer, base + top + d1 * inner,
                    base + top + d0 * inner, 32.0f);
    }
    return mesh;
}

}  // namespace

void writeCastle(const std::string& path, const std::string& textureFolder) {
    const std::string f = textureFolder + "/";
    const std::vector<ColladaMaterial> materials = {
        {"water", f + "waterbump.tga", "", 0.3f, 0.5f, 64.0f},
        {"grass", f + "grass.tga", "", 0.35f, 0.02f, 4.0f},
        {"cobbles", f + "cobbles.tga", "", 0.35f, 0.05f, 8.0f},
        {"stone", f + "stone.tga", f + "stone_height.tga", 0.35f, 0.1f, 16.0f},
        {"hull", f + "hull.tga", "", 1.0f, 0.0f, 1.0f},
        {"roof", f + "roof.tga", "", 0.35f, 0.15f, 24.0f},
        {"wood", f + "wood.tga", "", 0.35f, 0.05f, 8.0f},
    };
    // The order is the mesh order after import: both waters first, the hull sixth.
    const std::vector<MeshData> meshes = {moatWater(), poolWater(), groundMesh(), courtyard(), walls(),
                                          keepHull(),  towers(),    keep(),   roofs(),     woodwork(),
                                          poolRim()};
    writeCollada(path, materials, meshes);
}
