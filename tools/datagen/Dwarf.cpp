/*
 * Generates a skinned, animated character as a text .x model together with the texture images that
 * model names. Small shape builders append vertices, each with its bone influences, to one Model,
 * and buildBody assembles the figure from them around the joints of skeleton(). Everything stays
 * in right-handed model space, y up and z forward, until writeModel mirrors z, turns the faces and
 * converts the keys of dance() for the file. Bone and material enum values serve as indices in
 * every stage, so tables and enums have to change together. writeModel and writeTextures share no
 * data at run time and may run in either order, but must agree on file names.
 */
#include "Dwarf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "Textures.h"
#include "TgaWriter.h"

namespace dwarf {

namespace {

// Angles are kept in radians inside the geometry code; kDeg is needed only where the degrees of a
// JointAngles enter a matrix.
constexpr float kPi = 3.14159265358979f;
constexpr float kDeg = kPi / 180.0f;

// The value is both the number stored per face and the position of the material in the file's
// material list. A new entry goes before MATERIAL_COUNT and also needs a name in materialNames and
// its own image in writeTextures.
enum Material { SKIN, TUNIC, TROUSERS, BEARD, LEATHER, STEEL, GOLD, HANDLE, MATERIAL_COUNT };
const char* const materialNames[MATERIAL_COUNT] = {"skin", "tunic", "trousers", "beard",
                                                   "leather", "steel", "gold", "handle"};

// Indexes skeleton(), Pose::angles and the per-bone weight lists alike. L_ bones lie at positive x
// and R_ bones at negative x.
enum BoneId {
    ROOT, MIDDLE, SPINE, CHEST, NECK, HEAD,
    L_SHOULDER, L_UPPERARM, L_FOREARM, L_HAND,
    R_SHOULDER, R_UPPERARM, R_FOREARM, R_HAND,
    L_THIGH, L_SHIN, L_FOOT, R_THIGH, R_SHIN, R_FOOT, BONE_COUNT
};

// One bone's share in moving a vertex. The builders below give a vertex one or two of these, with
// weights that sum to 1.
struct Influence {
    int bone;
    float weight;
};
using Influences = std::vector<Influence>;

Influences only(int bone) { return {{bone, 1.0f}}; }
// Moves from bone a at t = 0 to bone b at t = 1, so blend(CHEST, NECK, 0.25) gives 0.75 and 0.25.
// Callers may pass t outside that range, as the position formulas below do. At either end a single
// influence comes back, which keeps zero weights out of the file's lists.
Influences blend(int a, int b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t <= 0.0f) return only(a);
    if (t >= 1.0f) return only(b);
    return {{a, 1.0f - t}, {b, t}};
}

// The influences travel with the vertex, so a position duplicated for a seam or a cap must receive
// the same ones, or the surface would tear when the bones move.
struct SkinVertex {
    Vertex vertex;
    Influences influences;
};

// Collects the whole figure as one mesh. faces and faceMaterials run in parallel and grow only in
// triangle(), which keeps their lengths equal, as the material list in the file requires.
struct Model {
    std::vector<SkinVertex> vertices;
    std::vector<std::array<std::uint32_t, 3>> faces;
    std::vector<int> faceMaterials;

    // The normal may have any length but zero, since it is normalized here; the builders rely on
    // this and pass raw gradients. The returned index stays valid because vertices are only ever
    // appended.
    std::uint32_t add(V3 p, V3 n, float u, float v, Influences w) {
        vertices.push_back({{p, normalized(n), u, v}, std::move(w)});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    // Adds a triangle, turned so that it faces the way its vertex normals do.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, int material) {
        const V3 pa = vertices[a].vertex.position, pb = vertices[b].vertex.position, pc = vertices[c].vertex.position;
        const V3 face = cross(pb - pa, pc - pa);
        const V3 n = vertices[a].vertex.normal + vertices[b].vertex.normal + vertices[c].vertex.normal;
        // Comparing the geometric normal with the sum of the three vertex normals lets the
        // builders ignore corner order. It works only if those normals are set to point outwards
        // before the call. A triangle without area gives 0 and keeps its order.
        if (dot(face, n) < 0) std::swap(b, c);
        faces.push_back({a, b, c});
        faceMaterials.push_back(material);
    }
};

// A tube through ring centres, each ring an ellipse (rx across, rz forward)
// perpendicular to the path, with its own bone influences; the ends are capped.
struct Ring {
    // The centre is in model space. Both radii must be above zero, because the normals divide by
    // them.
    V3 center;
    float rx, rz;
    Influences influences;
};

// Needs at least two rings: the direction at an end, the v coordinate and the caps all use a
// neighbour. Consecutive centres must differ, or there is no direction to normalize.
void tube(Model& m, const std::vector<Ring>& rings, int segments, int material, bool capStart = true,
          bool capEnd = true) {
    std::vector<std::vector<std::uint32_t>> ids;
    for (size_t i = 0; i < rings.size(); ++i) {
        // An inner ring takes its direction from the ring before to the ring after, so it halves
        // the bend at a joint such as the knee; the end rings use their single neighbour.
        const V3 ahead = rings[std::min(i + 1, rings.size() - 1)].center;
        const V3 behind = rings[i == 0 ? 0 : i - 1].center;
        const V3 d = normalized(ahead - behind);
        // The reference must not be parallel to the path, or the cross product vanishes. For an
        // upright path d = (0,1,0), the z axis gives side = (-1,0,0) and forward = (0,0,1), so rx
        // measures along x and rz along z. A path close to the z axis switches to x.
        const V3 reference = std::abs(d.z) > 0.9f ? V3{1, 0, 0} : V3{0, 0, 1};
        const V3 side = normalized(cross(reference, d));
        const V3 forward = normalized(cross(d, side));
        std::vector<std::uint32_t> ring;
        // One vertex more than there are segments: the last repeats the first position with u = 1
        // instead of 0. With 12 segments that makes 13 vertices, and without the extra one the
        // closing strip would run the texture backwards from 11/12 to 0.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(a), sn = std::sin(a);
            const V3 p = rings[i].center + side * (c * rings[i].rx) + forward * (sn * rings[i].rz);
            // Dividing by the radii, where the position multiplies, gives the true normal of an
            // ellipse. For a circle it is simply the radial direction. The taper between rings of
            // different size is not included.
            const V3 n = side * (c / rings[i].rx) + forward * (sn / rings[i].rz);
            ring.push_back(m.add(p, n, static_cast<float>(s) / static_cast<float>(segments),
                                 static_cast<float>(i) / static_cast<float>(rings.size() - 1), rings[i].influences));
        }
        ids.push_back(ring);
    }
    // Each pair of neighbouring rings is joined by quads of two triangles. s + 1 is always a valid
    // index because of the extra seam vertex.
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            m.triangle(ids[i][s], ids[i][s + 1], ids[i + 1][s + 1], material);
            m.triangle(ids[i][s], ids[i + 1][s + 1], ids[i + 1][s], material);
        }
    }
    auto cap = [&](size_t i, V3 outward) {
        const std::uint32_t center = m.add(rings[i].center, outward, 0.5f, 0.5f, rings[i].influences);
        for (int s = 0; s < segments; ++s) {
            // The cap shares positions with the ring but faces along the tube.
            const Vertex& a = m.vertices[ids[i][s]].vertex;
            const Vertex& b = m.vertices[ids[i][s + 1]].vertex;
            const std::uint32_t ia = m.add(a.position, outward, a.u, 0, rings[i].influences);
            const std::uint32_t ib = m.add(b.position, outward, b.u, 0, rings[i].influences);
            m.triangle(center, ia, ib, material);
        }
    };
    // Outwards at an end means away from the neighbouring ring, which holds for any direction of
    // the path. Callers switch a cap off where the open end is covered by another shape.
    if (capStart) cap(0, normalized(rings[0].center - rings[1].center));
    if (capEnd) cap(rings.size() - 1, normalized(rings.back().center - rings[rings.size() - 2].center));
}

// weights is called once per vertex with its model-space position, so one shape can fade from bone
// to bone by height. The rows run from the top pole to the bottom one; the defaults give 11 rows
// of 17 vertices.
void ellipsoid(Model& m, V3 center, V3 radii, int material, const std::function<Influences(V3)>& weights,
               int rings = 10, int segments = 16) {
    std::vector<std::vector<std::uint32_t>> ids;
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        std::vector<std::uint32_t> ring;
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const V3 unit{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
            const V3 p = center + V3{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
            // As with the tube, dividing by the radii gives the normal of the stretched sphere;
            // the plain direction from the centre would shade flat shapes like the boots wrongly.
            const V3 n{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
            ring.push_back(m.add(p, n, static_cast<float>(s) / static_cast<float>(segments),
                                 static_cast<float>(r) / static_cast<float>(rings), weights(p)));
        }
        ids.push_back(ring);
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // The first and last rows meet at a pole: each keeps its one real triangle.
            if (r < rings - 1) m.triangle(ids[r][s], ids[r + 1][s], ids[r + 1][s + 1], material);
            // In row 0 the two upper corners of this triangle are both the pole, so it would have
            // no area; the other triangle has the same problem in the last row. Each shape thus
            // has segments * (2 * rings - 2) triangles, 288 with the defaults.
            if (r > 0) m.triangle(ids[r][s], ids[r + 1][s + 1], ids[r][s + 1], material);
        }
    }
}

// A box with its own influences, for the belt buckle and the axe blade.
void block(Model& m, V3 lo, V3 hi, int material, const Influences& w) {
    // The box is built on its own first because its indices count from 0; adding first shifts them
    // behind the vertices already in the model. Every corner gets the same influences, so the
    // block moves rigidly.
    MeshData scratch;
    build::box(scratch, lo, hi, 8.0f, false);
    const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vertex& v : scratch.vertices) m.add(v.position, v.normal, v.u, v.v, w);
    for (size_t i = 0; i < scratch.indices.size(); i += 3) {
        m.triangle(first + scratch.indices[i], first + scratch.indices[i + 1], first + scratch.indices[i + 2], material);
    }
}

// Asked by writeModel when it names a height texture and by writeTextures when it creates one, so
// both agree on which materials have the second file.
bool hasHeightMap(int material) {
    return material == TUNIC || material == TROUSERS || material == LEATHER || material == BEARD;
}

V3 jointOf(int bone) { return skeleton()[static_cast<size_t>(bone)].joint; }

// The parts are separate closed or overlapping surfaces, not one welded skin. Where two meet, one
// reaches inside the other and their weights are kept similar, so that no gap opens while dancing.
Model buildBody() {
    Model m;
    // Legs in trousers, hip to ankle, bending at the knee.
    for (const int side : {1, -1}) {
        // Side 1 is the left, at positive x, and -1 the right; the shape is the same for both
        // because every position is derived from the joints.
        const int thigh = side > 0 ? L_THIGH : R_THIGH, shin = side > 0 ? L_SHIN : R_SHIN,
                  foot = side > 0 ? L_FOOT : R_FOOT;
        const V3 hip = jointOf(thigh), knee = jointOf(shin), ankle = jointOf(foot);
        auto along = [](V3 a, V3 b, float t) { return a + (b - a) * t; };
        // The parameter -0.1 extends the thigh past the hip, from y = 35 up to 36.5, well inside
        // the tunic, whose hem is at 24. At the other end the trousers stop at 0.6 of the shin,
        // inside the wider boot that begins at 0.45.
        tube(m,
             {{along(hip, knee, -0.1f), 5.2f, 5.2f, blend(MIDDLE, thigh, 0.6f)},
              {along(hip, knee, 0.3f), 5.0f, 5.0f, only(thigh)},
              {along(hip, knee, 0.8f), 4.4f, 4.4f, only(thigh)},
              {knee, 4.2f, 4.2f, blend(thigh, shin, 0.5f)},
              {along(knee, ankle, 0.25f), 4.0f, 4.0f, only(shin)},
              {along(knee, ankle, 0.6f), 3.8f, 3.8f, only(shin)}},
             12, TROUSERS);
        // Boots: a cuff over the shin and the foot reaching forward.
        tube(m,
             {{along(knee, ankle, 0.45f), 4.9f, 4.9f, only(shin)},
              {along(knee, ankle, 0.9f), 4.7f, 4.7f, blend(shin, foot, 0.5f)},
              {ankle + V3{0, -3.0f, 0}, 4.8f, 4.8f, only(foot)},
              {ankle + V3{0, -5.0f, 0}, 4.6f, 4.6f, only(foot)}},
             12, LEATHER);
        ellipsoid(m, ankle + V3{0, -3.0f, 3.5f}, {4.4f, 2.6f, 6.5f}, LEATHER, [=](V3) { return only(foot); }, 8, 14);
    }

    // Torso in the tunic, from the skirt's hem to the neck, barrel-chested.
    auto torsoWeights = [](float y) -> Influences {
        // The ranges meet without a jump: each blend ends on the bone with which the next range
        // starts. A ring at y = 44 gets (44 - 42) / 8 = 0.25 of SPINE and 0.75 of MIDDLE, and at
        // 71 the tunic follows NECK alone.
        if (y < 42.0f) return only(MIDDLE);
        if (y < 50.0f) return blend(MIDDLE, SPINE, (y - 42.0f) / 8.0f);
        if (y < 60.0f) return blend(SPINE, CHEST, (y - 50.0f) / 10.0f);
        if (y < 68.0f) return only(CHEST);
        return blend(CHEST, NECK, (y - 68.0f) / 3.0f);
    };
    std::vector<Ring> torso;
    // Each row is height, half width and half depth, from bottom to top. Heights must rise, as the
    // rings are joined in this order.
    const float profile[][3] = {{24, 13.0f, 11.5f}, {30, 12.5f, 11.0f}, {38, 12.0f, 10.5f}, {44, 13.2f, 11.6f},
                                {52, 14.0f, 11.8f}, {60, 14.2f, 10.8f}, {65, 12.0f, 9.0f},  {68, 7.5f, 6.5f},
                                {71, 4.5f, 4.5f}};
    for (const auto& p : profile) torso.push_back({{0, p[0], 0}, p[1], p[2], torsoWeights(p[0])});
    // The neck end stays open, since the head ellipsoid reaches down to y = 67.5 and encloses the
    // top ring at 71.
    tube(m, torso, 20, TUNIC, true, false);

    // The belt with its buckle.
    tube(m, {{{0, 38.5f, 0}, 12.6f, 11.1f, only(MIDDLE)}, {{0, 42.5f, 0}, 13.3f, 11.7f, blend(MIDDLE, SPINE, 0.1f)}},
         20, LEATHER, false, false);
    // The front of the belt lies between z = 11.1 and 11.7, so the block starts just behind it and
    // stands out to 12.6.
    block(m, {-3.0f, 38.0f, 11.0f}, {3.0f, 43.0f, 12.6f}, GOLD, only(MIDDLE));

    // Arms: sleeves to the elbow, bare forearms, fists.
    for (const int side : {1, -1}) {
        const int shoulder = side > 0 ? L_SHOULDER : R_SHOULDER, upper = side > 0 ? L_UPPERARM : R_UPPERARM,
                  fore = side > 0 ? L_FOREARM : R_FOREARM, hand = side > 0 ? L_HAND : R_HAND;
        // The sleeve runs to 0.15 of the forearm and the narrower bare arm starts at 0.1, so the
        // two overlap just below the elbow. The arm can stay open at both ends: one is in the
        // sleeve, the other in the fist.
        const V3 s = jointOf(upper), e = jointOf(fore), w = jointOf(hand);
        auto along = [](V3 a, V3 b, float t) { return a + (b - a) * t; };
        tube(m,
             {{jointOf(shoulder) + V3{0, 0.5f, 0}, 4.8f, 4.8f, blend(CHEST, shoulder, 0.5f)},
              {s, 4.8f, 4.8f, blend(shoulder, upper, 0.6f)},
              {along(s, e, 0.5f), 4.4f, 4.4f, only(upper)},
              {e, 4.2f, 4.2f, blend(upper, fore, 0.5f)},
              {along(e, w, 0.15f), 4.0f, 4.0f, only(fore)}},
             12, TUNIC);
        tube(m,
             {{along(e, w, 0.1f), 3.3f, 3.3f, only(fore)},
              {along(e, w, 0.6f), 3.0f, 3.0f, only(fore)},
              {w, 2.8f, 2.8f, blend(fore, hand, 0.5f)}},
             10, SKIN, false, false);
        ellipsoid(m, w + V3{0, -2.5f, 0.5f}, {3.3f, 3.8f, 3.3f}, SKIN, [=](V3) { return only(hand); }, 8, 12);
    }

    // Head, nose, beard and the horned helmet.
    const V3 head = jointOf(HEAD);
    // Only the underside follows the neck: a vertex at y = 69.5 is shared half and half, and from
    // 71 upwards it belongs to HEAD. This matches the top ring of the tunic, which is fully on
    // NECK.
    ellipsoid(m, head + V3{0, 4.0f, 1.0f}, {7.8f, 8.5f, 8.0f}, SKIN,
              [](V3 p) { return p.y < 71.0f ? blend(NECK, HEAD, (p.y - 68.0f) / 3.0f) : only(HEAD); });
    ellipsoid(m, head + V3{0, 4.0f, 8.6f}, {1.8f, 2.2f, 2.0f}, SKIN, [](V3) { return only(HEAD); }, 6, 10);
    for (const float side : {-1.0f, 1.0f}) {
        ellipsoid(m, head + V3{side * 3.0f, 6.0f, 7.8f}, {1.1f, 1.1f, 0.6f}, LEATHER, [](V3) { return only(HEAD); }, 4, 8);
    }
    // The beard hangs from y = 73.5 to 52.5. Below 66 it gradually follows the chest too: 0.3 at y
    // = 59 and about 0.58 at the tip, so a turn of the head swings it without carrying the tip all
    // the way.
    ellipsoid(m, head + V3{0, -9.0f, 6.5f}, {7.0f, 10.5f, 4.5f}, BEARD,
              [](V3 p) { return p.y > 66.0f ? only(HEAD) : blend(HEAD, CHEST, (66.0f - p.y) / 14.0f * 0.6f); });
    ellipsoid(m, head + V3{0, 6.5f, 0}, {9.4f, 7.5f, 9.4f}, STEEL, [](V3) { return only(HEAD); }, 8, 18);
    tube(m, {{head + V3{0, 5.0f, 0}, 9.8f, 9.8f, only(HEAD)}, {head + V3{0, 7.0f, 0}, 9.8f, 9.8f, only(HEAD)}}, 18,
         GOLD, false, false);
    for (const float side : {-1.0f, 1.0f}) {
        // The first ring lies inside the helmet, so its cap is hidden, and the last is narrow
        // enough to look like a point.
        tube(m,
             {{head + V3{side * 8.0f, 9.0f, 0}, 2.2f, 2.2f, only(HEAD)},
              {head + V3{side * 12.0f, 11.0f, 0}, 1.6f, 1.6f, only(HEAD)},
              {head + V3{side * 14.0f, 15.0f, 0}, 0.9f, 0.9f, only(HEAD)},
              {head + V3{side * 14.5f, 17.5f, 0}, 0.2f, 0.2f, only(HEAD)}},
             8, GOLD);
    }

    // The axe in the right fist: the haft upright, the blade at the top, outwards.
    const V3 grip = jointOf(R_HAND) + V3{0, -2.5f, 0.5f};
    // grip repeats the centre of the fist ellipsoid, so moving the fist means moving both. Haft,
    // blade and the small block behind it all hang on R_HAND alone and therefore stay rigid.
    tube(m, {{grip + V3{0, -10.0f, 0}, 1.0f, 1.0f, only(R_HAND)}, {grip + V3{0, 22.0f, 0}, 1.0f, 1.0f, only(R_HAND)}},
         8, HANDLE);
    block(m, grip + V3{-11.0f, 11.0f, -0.6f}, grip + V3{-1.0f, 24.0f, 0.6f}, STEEL, only(R_HAND));
    block(m, grip + V3{1.0f, 16.0f, -0.5f}, grip + V3{4.0f, 19.0f, 0.5f}, STEEL, only(R_HAND));
    return m;
}

// ---- .x writing: the file is left-handed (z mirrored), faces turn the other way,
// and the importer turns rotation keys around; all of that is undone here.

std::string num(float v) {
    // Six decimals are always printed, so a value such as -0.0000001 would come out as a negative
    // zero; it is replaced to keep the text uniform.
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(v));
    return std::string(text) == "-0.000000" ? "0.000000" : text;
}

// Used for points, normals and translations. Applying it twice gives the input back.
V3 mirrored(V3 p) { return {p.x, p.y, -p.z}; }

std::string translationMatrix(V3 t) {
    // Row-vector layout: the move sits in the last row.
    const V3 f = mirrored(t);
    return "1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,"
           "0.000000,0.000000,1.000000,0.000000," +
           num(f.x) + "," + num(f.y) + "," + num(f.z) + ",1.000000";
}

using M3 = std::array<float, 9>;  // rows

// Row-major, with element (row, column) at 3 * row + column. With column vectors the right-hand
// factor acts first.
M3 multiply(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}
M3 rotX(float a) { const float c = std::cos(a), s = std::sin(a); return {1, 0, 0, 0, c, -s, 0, s, c}; }
M3 rotY(float a) { const float c = std::cos(a), s = std::sin(a); return {c, 0, s, 0, 1, 0, -s, 0, c}; }
M3 rotZ(float a) { const float c = std::cos(a), s = std::sin(a); return {c, -s, 0, s, c, 0, 0, 0, 1}; }

// w, x, y, z of a rotation matrix (rows).
std::array<float, 4> quaternion(const M3& m) {
    // The branch is chosen so that the divisor stays well away from zero. The identity has trace
    // 3, giving s = 0.25 and w = 1; a half turn about x has trace -1, takes the second branch with
    // s = 4 and gives w = 0, x = 1. The input must be a pure rotation, without scale or mirroring.
    const float trace = m[0] + m[4] + m[8];
    float w, x, y, z;
    if (trace > 0) {
        const float s = 0.5f / std::sqrt(trace + 1.0f);
        w = 0.25f / s;
        x = (m[7] - m[5]) * s;
        y = (m[2] - m[6]) * s;
        z = (m[3] - m[1]) * s;
    } else if (m[0] > m[4] && m[0] > m[8]) {
        const float s = 2.0f * std::sqrt(1.0f + m[0] - m[4] - m[8]);
        w = (m[7] - m[5]) / s;
        x = 0.25f * s;
        y = (m[1] + m[3]) / s;
        z = (m[2] + m[6]) / s;
    } else if (m[4] > m[8]) {
        const float s = 2.0f * std::sqrt(1.0f + m[4] - m[0] - m[8]);
        w = (m[2] - m[6]) / s;
        x = (m[1] + m[3]) / s;
        y = 0.25f * s;
        z = (m[5] + m[7]) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + m[8] - m[0] - m[4]);
        w = (m[3] - m[1]) / s;
        x = (m[2] + m[6]) / s;
        y = (m[5] + m[7]) / s;
        z = 0.25f * s;
    }
    // q and -q are the same rotation; choosing w >= 0 gives one fixed form for the file.
    if (w < 0) { w = -w; x = -x; y = -y; z = -z; }
    return {w, x, y, z};
}

}  // namespace

const std::vector<Bone>& skeleton() {
    // Built once, on the first call, and shared by reference afterwards. Joints are absolute
    // positions, not offsets from the parent, so moving one does not move its children. The names
    // link frames, skin weights and animation in the file and must therefore be unique.
    static const std::vector<Bone> bones = [] {
        std::vector<Bone> b(BONE_COUNT);
        b[ROOT] = {"Scene_Root", -1, {0, 0, 0}};
        b[MIDDLE] = {"middle", ROOT, {0, 38, 0}};
        b[SPINE] = {"spine", MIDDLE, {0, 46, 0}};
        b[CHEST] = {"chest", SPINE, {0, 56, 0}};
        b[NECK] = {"neck", CHEST, {0, 68, 0}};
        b[HEAD] = {"head", NECK, {0, 72, 0}};
        b[L_SHOULDER] = {"l_shoulder", CHEST, {7, 65, 0}};
        b[L_UPPERARM] = {"l_upperarm", L_SHOULDER, {14, 64, 0}};
        b[L_FOREARM] = {"l_forearm", L_UPPERARM, {16, 50, 0.5f}};
        b[L_HAND] = {"l_hand", L_FOREARM, {17, 38, 1.5f}};
        b[R_SHOULDER] = {"r_shoulder", CHEST, {-7, 65, 0}};
        b[R_UPPERARM] = {"r_upperarm", R_SHOULDER, {-14, 64, 0}};
        b[R_FOREARM] = {"r_forearm", R_UPPERARM, {-16, 50, 0.5f}};
        b[R_HAND] = {"r_hand", R_FOREARM, {-17, 38, 1.5f}};
        b[L_THIGH] = {"l_thigh", MIDDLE, {6.5f, 35, 0}};
        b[L_SHIN] = {"l_shin", L_THIGH, {6.5f, 20, 0.5f}};
        b[L_FOOT] = {"l_foot", L_SHIN, {6.5f, 7, 0}};
        b[R_THIGH] = {"r_thigh", MIDDLE, {-6.5f, 35, 0}};
        b[R_SHIN] = {"r_shin", R_THIGH, {-6.5f, 20, 0.5f}};
        b[R_FOOT] = {"r_foot", R_SHIN, {-6.5f, 7, 0}};
        return b;
    }();
    return bones;
}

// Ticks run from 0 to 33, which at the file's 10 ticks per second is a loop of 3.3 s. Angles left
// unset stay 0, which means the bind pose.
std::vector<Pose> dance() {
    // Twelve keys three ticks apart (a step lasts 0.3 s); the last repeats the first.
    std::vector<Pose> poses;
    const int keys = 12;
    for (int k = 0; k < keys; ++k) {
        // The modulus sends key 11 back to phase 0, so first and last pose are identical and the
        // loop closes without a jump. Terms with 2 * phi move twice per loop, once for each step.
        const float phi = 2 * kPi * static_cast<float>(k % (keys - 1)) / static_cast<float>(keys - 1);
        // swing and counter both lie between 0 and 1 and add up to 1: one arm is highest when the
        // other is lowest. At phase 0 both are 0.5.
        const float s = std::sin(phi), swing = 0.5f * (1.0f + s), counter = 0.5f * (1.0f - s);
        Pose pose{3 * k, std::vector<JointAngles>(BONE_COUNT), {}};
        auto& a = pose.angles;
        // Lifts the hips by 0 to 2.4 units and never below the bind height, with one rise per
        // step.
        pose.hipOffset = {0, 1.2f * (1.0f - std::cos(2 * phi)), 0};
        a[ROOT] = {0, 2 * s, 0};
        a[MIDDLE] = {0, 14 * s, 4 * std::sin(2 * phi)};
        a[SPINE] = {4 * std::sin(2 * phi), 6 * std::sin(phi + 0.5f), 0};
        a[CHEST] = {-4 * std::cos(2 * phi), 8 * s, 0};
        a[NECK] = {3 * std::sin(2 * phi), 0, 0};
        a[HEAD] = {10 * std::sin(2 * phi), -14 * s, 0};
        a[R_HAND] = {10 * s, 0, 0};
        a[L_HAND] = {-10 * s, 0, 0};
        // The axe arm swings up and forward, the other fist pumps.
        a[R_SHOULDER] = {0, 0, -15 - 20 * swing};
        // A negative x angle brings a hanging limb forward. Raising an arm sideways takes a
        // negative z angle on the right and a positive one on the left, hence the opposite signs
        // of the two arms.
        a[R_UPPERARM] = {-35 * swing, 0, -25 - 45 * swing};
        a[R_FOREARM] = {-50 - 30 * swing, 0, 0};
        a[L_SHOULDER] = {0, 0, 15 + 20 * counter};
        a[L_UPPERARM] = {-20 * counter, 0, 25 + 45 * counter};
        a[L_FOREARM] = {-70 - 15 * counter, 0, 0};
        // Stepping on the spot: knees up in turn.
        a[L_THIGH] = {-30 * std::max(0.0f, s), 0, 3};
        // max() lets the left leg move only while s is positive and the right one only while it is
        // negative. At full lift the x angles of thigh, shin and foot add up to -30 + 45 - 12 = 3
        // degrees, so the sole stays nearly level.
        a[L_SHIN] = {45 * std::max(0.0f, s), 0, 0};
        a[L_FOOT] = {-12 * std::max(0.0f, s), 0, 0};
        a[R_THIGH] = {-30 * std::max(0.0f, -s), 0, -3};
        a[R_SHIN] = {45 * std::max(0.0f, -s), 0, 0};
        a[R_FOOT] = {-12 * std::max(0.0f, -s), 0, 0};
        poses.push_back(pose);
    }
    return poses;
}

// In the product, element 2 is -sin y, element 1 is -cos y sin z and element 5 is -sin x cos y, so
// the angles read are the negated ones, which playback negates again. This needs each angle to
// stay strictly within 90 degrees either way, as asin returns no more and cos y is a divisor. The
// dance goes furthest in L_FOREARM, down to -85.
std::array<float, 9> importedKeyMatrix(const JointAngles& j) {
    // Playback builds R_x(-ex) R_y(-ey) R_z(-ez) from the Euler angles it reads
    // as (asin m[6] / cos ey, asin m[2], asin m[1] / cos ey); this matrix gives
    // back exactly the angles that rebuild R_x(x) R_y(y) R_z(z).
    return multiply(multiply(rotX(j.x * kDeg), rotY(-j.y * kDeg)), rotZ(j.z * kDeg));
}

// textureFolder is only written into the text as part of the names; no image is opened here.
void writeModel(const std::string& path, const std::string& textureFolder) {
    const Model m = buildBody();
    const auto& bones = skeleton();
    std::ostringstream x;
    x << "xof 0303txt 0032\n\n";
    x << "AnimTicksPerSecond {\n 10;\n}\n\n";

    // Frames nest as the bones do; the mesh sits in the root frame.
    std::function<void(int, int)> frame = [&](int bone, int depth) {
        const std::string pad(static_cast<size_t>(depth) * 2, ' ');
        const Bone& b = bones[static_cast<size_t>(bone)];
        // A frame holds its offset from the parent, whereas skeleton() holds absolute joints. For
        // l_hand this is (17, 38, 1.5) - (16, 50, 0.5) = (1, -12, 1). The root lies at the origin,
        // so the mesh inside it can use model-space positions unchanged.
        const V3 local = b.parent < 0 ? b.joint : b.joint - bones[static_cast<size_t>(b.parent)].joint;
        x << pad << "Frame " << b.name << " {\n" << pad << " FrameTransformMatrix {\n" << pad << "  "
          << translationMatrix(local) << ";;\n" << pad << " }\n";
        if (bone == ROOT) {
            x << "Mesh DwarfMesh {\n " << m.vertices.size() << ";\n";
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                const V3 p = mirrored(m.vertices[i].vertex.position);
                x << " " << num(p.x) << ";" << num(p.y) << ";" << num(p.z) << ";" << (i + 1 < m.vertices.size() ? "," : ";") << "\n";
            }
            // Written twice, for positions and again for normals. The same indices fit both
            // because each vertex has exactly one normal; the two lists must stay in step.
            auto writeFaces = [&]() {
                x << " " << m.faces.size() << ";\n";
                for (size_t i = 0; i < m.faces.size(); ++i) {
                    // Mirroring and the importer's flip of the winding cancel only if we turn it here.
                    const auto& f = m.faces[i];
                    x << " 3;" << f[0] << "," << f[2] << "," << f[1] << ";" << (i + 1 < m.faces.size() ? "," : ";") << "\n";
                }
            };
            writeFaces();
            x << " MeshNormals {\n " << m.vertices.size() << ";\n";
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                const V3 n = mirrored(m.vertices[i].vertex.normal);
                x << " " << num(n.x) << ";" << num(n.y) << ";" << num(n.z) << ";" << (i + 1 < m.vertices.size() ? "," : ";") << "\n";
            }
            writeFaces();
            x << " }\n MeshTextureCoords {\n " << m.vertices.size() << ";\n";
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                const Vertex& v = m.vertices[i].vertex;
                x << " " << num(v.u) << ";" << num(v.v) << ";" << (i + 1 < m.vertices.size() ? "," : ";") << "\n";
            }
            // The face entries below are positions in the list of materials that follows, so the
            // loop over mat has to write them in enum order.
            x << " }\n MeshMaterialList {\n " << MATERIAL_COUNT << ";\n " << m.faces.size() << ";\n";
            for (size_t i = 0; i < m.faceMaterials.size(); ++i) {
                x << " " << m.faceMaterials[i] << (i + 1 < m.faceMaterials.size() ? "," : ";") << "\n";
            }
            for (int mat = 0; mat < MATERIAL_COUNT; ++mat) {
                x << " Material " << materialNames[mat] << " {\n  1.000000;1.000000;1.000000;1.000000;;\n"
                  << "  " << (mat == STEEL || mat == GOLD ? "40.000000" : "8.000000") << ";\n"
                  << "  " << (mat == STEEL || mat == GOLD ? "0.600000;0.600000;0.600000" : "0.100000;0.100000;0.100000") << ";;\n"
                  << "  0.000000;0.000000;0.000000;;\n  TextureFilename {\n   \"" << textureFolder << "/dwarf_"
                  << materialNames[mat] << ".tga\";\n  }\n";
                if (hasHeightMap(mat)) {
                    // A second texture whose name says "height" reaches the importer as the height map.
                    x << "  TextureFilename {\n   \"" << textureFolder << "/dwarf_" << materialNames[mat]
                      << "_height.tga\";\n  }\n";
                }
                x << " }\n";
            }
            x << " }\n";
            // Bone weights: every bone that weighs some vertex, offsets undoing the bind pose.
            std::vector<std::vector<std::pair<std::uint32_t, float>>> perBone(BONE_COUNT);
            for (size_t i = 0; i < m.vertices.size(); ++i) {
                // Dividing by the total makes the weights of every vertex sum to 1 in the file,
                // even if a builder passes influences that do not.
                float total = 0;
                for (const auto& w : m.vertices[i].influences) total += w.weight;
                for (const auto& w : m.vertices[i].influences) {
                    perBone[static_cast<size_t>(w.bone)].push_back({static_cast<std::uint32_t>(i), w.weight / total});
                }
            }
            // The count precedes the blocks and has to equal the number written by the loop below,
            // so both skip bones with an empty list. ROOT moves no vertex, which leaves 19 of the
            // 20 bones.
            int used = 0;
            for (const auto& list : perBone) used += list.empty() ? 0 : 1;
            x << " XSkinMeshHeader {\n  4;\n  12;\n  " << used << ";\n }\n";
            for (int bi = 0; bi < BONE_COUNT; ++bi) {
                const auto& list = perBone[static_cast<size_t>(bi)];
                if (list.empty()) continue;
                x << " SkinWeights {\n  \"" << bones[static_cast<size_t>(bi)].name << "\";\n  " << list.size() << ";\n";
                for (size_t i = 0; i < list.size(); ++i) x << "  " << list[i].first << (i + 1 < list.size() ? "," : ";") << "\n";
                for (size_t i = 0; i < list.size(); ++i) x << "  " << num(list[i].second) << (i + 1 < list.size() ? "," : ";") << "\n";
                // Moves a vertex from model space into the space of the bone. The bind pose has no
                // rotations, so the negated joint is enough: R_HAND at (-17, 38, 1.5) gives (17,
                // -38, 1.5) after mirroring z.
                x << "  " << translationMatrix(bones[static_cast<size_t>(bi)].joint * -1.0f) << ";;\n }\n";
            }
            x << "}\n";
        }
        for (int child = 0; child < BONE_COUNT; ++child) {
            // Children are found by searching all bones for this parent, and their frames must be
            // written before the closing brace below. The recursion ends because the parent links
            // contain no cycle.
            if (bones[static_cast<size_t>(child)].parent == bone) frame(child, depth + 1);
        }
        x << pad << "}\n";
    };
    frame(ROOT, 0);

    // One animation set: rotation keys on every joint, position keys on the hips.
    const std::vector<Pose> poses = dance();
    x << "\nAnimationSet Dance {\n";
    for (int bi = 0; bi < BONE_COUNT; ++bi) {
        // Every bone gets a rotation track, even if it barely moves, and refers to its frame by
        // name.
        x << " Animation {\n  {" << bones[static_cast<size_t>(bi)].name << "}\n  AnimationKey {\n   0;\n   " << poses.size() << ";\n";
        for (size_t k = 0; k < poses.size(); ++k) {
            const M3 want = importedKeyMatrix(poses[k].angles[static_cast<size_t>(bi)]);
            // The importer hands out the mirrored, inverted rotation: store S W^T S.
            const M3 stored = {want[0], want[3], -want[6], want[1], want[4], -want[7], -want[2], -want[5], want[8]};
            const auto q = quaternion(stored);
            x << "   " << poses[k].tick << ";4;" << num(q[0]) << "," << num(q[1]) << "," << num(q[2]) << ","
              << num(q[3]) << ";;" << (k + 1 < poses.size() ? "," : ";") << "\n";
        }
        x << "  }\n";
        // All other joints descend from the hips, so these keys lift the whole figure while the
        // root stays put. The height goes from 38 up to about 40.4.
        if (bi == MIDDLE) {
            x << "  AnimationKey {\n   2;\n   " << poses.size() << ";\n";
            // A position key is where the node stands: its bind translation
            // from the parent plus the dance's offset.
            const V3 bind = bones[MIDDLE].joint - bones[static_cast<size_t>(bones[MIDDLE].parent)].joint;
            for (size_t k = 0; k < poses.size(); ++k) {
                const V3 p = mirrored(bind + poses[k].hipOffset);
                x << "   " << poses[k].tick << ";3;" << num(p.x) << "," << num(p.y) << "," << num(p.z) << ";;"
                  << (k + 1 < poses.size() ? "," : ";") << "\n";
            }
            x << "  }\n";
        }
        x << " }\n";
    }
    x << "}\n";

    // The file is opened only after the full text has been built, so an exception during the build
    // leaves an existing file untouched. Binary mode keeps the line ends the same on every
    // platform.
    std::ofstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot write " + path);
    file << x.str();
}

// The names here have to follow materialNames, because writeModel builds its references from that
// table. The folder must be the place that textureFolder denotes when the model is loaded.
void writeTextures(const std::string& folder) {
    const int size = 128;
    const TgaOptions options{24, TgaOrigin::BottomLeft, true};
    writeTga(folder + "/dwarf_skin.tga", textures::skin(size), options);
    writeTga(folder + "/dwarf_tunic.tga", textures::cloth(size, {0.18f, 0.42f, 0.24f, 1}), options);
    writeTga(folder + "/dwarf_trousers.tga", textures::cloth(size, {0.40f, 0.28f, 0.18f, 1}), options);
    writeTga(folder + "/dwarf_beard.tga", textures::beard(size), options);
    writeTga(folder + "/dwarf_leather.tga", textures::leather(size, {0.30f, 0.18f, 0.10f, 1}), options);
    writeTga(folder + "/dwarf_steel.tga", textures::metal(size, {0.70f, 0.72f, 0.76f, 1}), options);
    writeTga(folder + "/dwarf_gold.tga", textures::metal(size, {0.85f, 0.66f, 0.22f, 1}), options);
    writeTga(folder + "/dwarf_handle.tga", textures::wood(size), options);
    // Height images are derived from patterns made afresh, not from the files above. The beard
    // uses its own pattern; tunic, trousers and leather share cloth in neutral grey, so their
    // colours play no part in the height.
    for (int mat = 0; mat < MATERIAL_COUNT; ++mat) {
        if (!hasHeightMap(mat)) continue;
        writeTga(folder + "/dwarf_" + materialNames[mat] + "_height.tga",
                 textures::heightFromLuminance(size, mat == BEARD ? textures::beard(size)
                                                                  : textures::cloth(size, {0.5f, 0.5f, 0.5f, 1})),
                 options);
    }
}

}  // namespace dwarf
