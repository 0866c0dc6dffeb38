#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Small vector maths and triangle-mesh building for the generators.
struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float length(V3 a) { return std::sqrt(dot(a, a)); }
inline V3 normalized(V3 a) {
    const float l = length(a);
    return l > 0 ? a * (1.0f / l) : a;
}

struct Vertex {
    V3 position;
    V3 normal;
    float u = 0, v = 0;
};

struct MeshData {
    std::string name;
    std::string material;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    std::uint32_t add(const Vertex& vertex) {
        vertices.push_back(vertex);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices.insert(indices.end(), {a, b, c});
    }
};

namespace build {

// A flat quad p0 p1 p2 p3, counter-clockwise seen from its front; texture
// coordinates from the position in the quad's own plane, `tile` units a repeat.
void quad(MeshData& mesh, V3 p0, V3 p1, V3 p2, V3 p3, float tile);
// An axis-aligned box; `skipBottom` leaves out the face that stands on the ground.
void box(MeshData& mesh, V3 min, V3 max, float tile, bool skipBottom = true);
// A small box of stone (a merlon): the same scale as `box`, but its sides hold
// a whole number of courses of `course` units from joint to joint, and its top
// holds no joint, so that a block smaller than a course is not cut by one.
void stoneBlock(MeshData& mesh, V3 min, V3 max, float tile, float course);
// An upright cylinder wall (no caps) around a vertical axis.
void cylinder(MeshData& mesh, V3 baseCenter, float radius, float height, int segments, float tile);
// A cone roof from a ring at baseCenter up to the apex.
void cone(MeshData& mesh, V3 baseCenter, float radius, float height, int segments, float tile);
// A flat disc facing up.
void disc(MeshData& mesh, V3 center, float radius, int segments, float tile);
// A four-sided pyramid roof over a rectangle.
void pyramid(MeshData& mesh, V3 min, V3 max, float height, float tile);
// A grid facing up over [x0, x1] x [z0, z1] with `cells` subdivisions each way.
void grid(MeshData& mesh, float x0, float z0, float x1, float z1, float y, int cellsX, int cellsZ, float tile);

}  // namespace build
