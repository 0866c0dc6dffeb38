/*
 * Reworks a loaded mesh in place so that a single index serves position, texture coordinate and
 * normal. A first pass over the faces finds the index base; the next rejects faces with bad
 * indices, numbers each distinct corner in order of first use and cuts polygons into triangles.
 * The attribute lists are then rebuilt from those corners. The mesh's own lists are replaced only
 * at the end, because the earlier steps still read them.
 */
#include "models/ObjVertices.h"

#include <cstdint>
#include <iostream>
#include <unordered_map>

#include "models/GMesh.h"

namespace {

constexpr int WARNINGS_PER_FILE = 5;

// The first test makes index - base non-negative, so the cast to an unsigned type cannot wrap.
// With base 1 and count 8, the indices 1 to 8 pass while 0 and 9 fail.
bool inRange(int index, int base, std::size_t count) {
    return index >= base && static_cast<std::size_t>(index - base) < count;
}

// The first corner whose index points outside its list, described for a warning.
std::string badCorner(const GFace& face, int base, const GMesh& mesh) {
    if (face.corners.size() < 3) return "a face needs at least three corners";
    for (const GFaceCorner& c : face.corners) {
        if (!inRange(c.vertexIndex, base, mesh.positions.size()))
            return "vertex " + std::to_string(c.vertexIndex) + " of " + std::to_string(mesh.positions.size());
        // -1 marks an absent texture coordinate or normal and is accepted; a vertex index has no
        // such exception.
        if (c.texCoordIndex != -1 && !inRange(c.texCoordIndex, base, mesh.texCoords.size()))
            return "texture coordinate " + std::to_string(c.texCoordIndex) + " of " + std::to_string(mesh.texCoords.size());
        if (c.normalIndex != -1 && !inRange(c.normalIndex, base, mesh.normals.size()))
            return "normal " + std::to_string(c.normalIndex) + " of " + std::to_string(mesh.normals.size());
    }
    return {};
}

// Different corners can share a key once an index outgrows its 21 bits, so vertexOf compares the
// real indices before it reuses a vertex.
std::uint64_t cornerKey(const GFaceCorner& c) {
    // 21 bits each would do for any file a reader of lines can hold; the key packs
    // position, texture and normal (+1 so that -1 packs as 0).
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.vertexIndex)) << 42) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.texCoordIndex + 1)) << 21) ^
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.normalIndex + 1));
}

}  // namespace

int buildObjVertices(GMesh* mesh, const std::string& fileName, const std::vector<int>& faceLines) {
    // One vertex index 0 anywhere switches the whole mesh to counting from 0, even if its face is
    // rejected later.
    int base = 1;
    for (const GFace& face : mesh->faces)
        for (const GFaceCorner& c : face.corners)
            if (c.vertexIndex == 0) base = 0;

    std::vector<GVec4f> positions, normals;
    std::vector<GTexCoord> texCoords;
    std::vector<GFaceCorner> unique;  // the source corner of each new vertex
    std::unordered_map<std::uint64_t, std::vector<int>> byKey;
    std::vector<GFace> faces;
    int leftOut = 0;
    bool anyTexture = false, anyNormal = false;

    auto vertexOf = [&](const GFaceCorner& c) {
        std::vector<int>& candidates = byKey[cornerKey(c)];
        for (int v : candidates) {
            const GFaceCorner& u = unique[static_cast<std::size_t>(v)];
            if (u.vertexIndex == c.vertexIndex && u.texCoordIndex == c.texCoordIndex && u.normalIndex == c.normalIndex)
                return v;
        }
        // New vertices are numbered from 0 whatever the file's base; the base is added back when
        // the faces are finished.
        candidates.push_back(static_cast<int>(unique.size()));
        unique.push_back(c);
        anyTexture = anyTexture || c.texCoordIndex != -1;
        anyNormal = anyNormal || c.normalIndex != -1;
        return static_cast<int>(unique.size()) - 1;
    };

    for (std::size_t f = 0; f < mesh->faces.size(); ++f) {
        const GFace& face = mesh->faces[f];
        const std::string problem = badCorner(face, base, *mesh);
        if (!problem.empty()) {
            if (leftOut < WARNINGS_PER_FILE) {
                const int line = f < faceLines.size() ? faceLines[f] : 0;
                std::cerr << "Warning: " << fileName << " line " << line << ": " << problem << "; the face is left out."
                          << std::endl;
            }
            ++leftOut;
            // Skipping before vertexOf runs means that a rejected face adds no vertices and does
            // not set anyTexture or anyNormal.
            continue;
        }
        std::vector<int> corners;
        corners.reserve(face.corners.size());
        for (const GFaceCorner& c : face.corners) corners.push_back(vertexOf(c));
        // The fan around the first corner gives n - 2 triangles and keeps the polygon's winding:
        // corners 0 1 2 3 become 0 1 2 and 0 2 3.
        for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
            GFace triangle;
            triangle.materialIndex = face.materialIndex;
            for (int v : {corners[0], corners[k], corners[k + 1]}) triangle.corners.push_back({v, v, v});
            faces.push_back(std::move(triangle));
        }
    }
    if (leftOut > WARNINGS_PER_FILE) {
        std::cerr << "Warning: " << fileName << ": " << (leftOut - WARNINGS_PER_FILE) << " more faces left out."
                  << std::endl;
    }

    for (const GFaceCorner& c : unique) {
        positions.push_back(mesh->positions[static_cast<std::size_t>(c.vertexIndex - base)]);
        // One textured corner is enough to give every vertex an entry, which keeps the list
        // parallel to positions. The same holds for normals.
        if (anyTexture)
            texCoords.push_back(c.texCoordIndex != -1 ? mesh->texCoords[static_cast<std::size_t>(c.texCoordIndex - base)]
                                                      : GTexCoord{});
        if (anyNormal)
            normals.push_back(c.normalIndex != -1 ? mesh->normals[static_cast<std::size_t>(c.normalIndex - base)]
                                                  : GVec4f(0, 0, 0, 0));
    }
    for (GFace& face : faces) {
        for (GFaceCorner& c : face.corners) {
            // With base 1, vertex 0 becomes 1. With base 0 the first corner keeps index 0, which
            // still shows that the mesh counts from 0.
            const int v = c.vertexIndex + base;
            c = {v, anyNormal ? v : -1, anyTexture ? v : -1};
        }
    }
    mesh->positions = std::move(positions);
    mesh->texCoords = std::move(texCoords);
    mesh->normals = std::move(normals);
    mesh->faces = std::move(faces);
    return leftOut;
}
