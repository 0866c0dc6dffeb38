/*
 * Prepares a mesh's lists on the CPU and flattens them into plain arrays for upload. Each getter
 * builds its array on the first call and returns the same one afterwards, so index conversion,
 * scaling and tangents must come before the getters, or the arrays keep the old values. Conversion
 * also has to precede computeTangents, which uses the indices as 0-based. The drawing, weight and
 * buffer hooks do nothing here and return 0; GAnimatedMesh supplies sprite drawing, weights and
 * buffers.
 */
#include "models/GMesh.h"

#include <cstring>

GMaterial GMaterial::defaults() {
    GMaterial m;
    copyText(m.name, "Default");
    for (int i = 0; i < 3; ++i) {
        m.ambient[i] = 0.2f;
        m.diffuse[i] = 0.8f;
        m.specular[i] = 1.0f;
    }
    m.ambientAlpha = 1.0f;
    m.shininess = 64.0f;
    return m;
}

int GMesh::render(double, double, const GMatrix16*, const GMatrix16*, int) { return 0; }
int GMesh::renderSprites(double, double, const GMatrix16*, const GMatrix16*, int) { return 0; }
int GMesh::reservedOperation(int) { return 0; }
int GMesh::bindToBone(int) { return 0; }
int GMesh::addVertexWeights(std::vector<GVertexWeight>) { return 0; }
int GMesh::createBuffers() { return 0; }

namespace {

template <typename List>
void flatten3(const List& list, std::vector<float>& out) {
    out.reserve(list.size() * 3);
    for (const GVec4f& v : list) out.insert(out.end(), {v.x, v.y, v.z});
}

// A corner without a texture coordinate, index -1, fails as well, since a tangent cannot be
// derived without one.
bool cornerFits(const GFaceCorner& c, std::size_t positionCount, std::size_t texCoordCount) {
    return c.vertexIndex >= 0 && static_cast<std::size_t>(c.vertexIndex) < positionCount && c.texCoordIndex >= 0 &&
           static_cast<std::size_t>(c.texCoordIndex) < texCoordCount;
}

}  // namespace

// Only vertexIndex is kept, so on the GPU one index selects position, normal and texture
// coordinate alike, and those lists must be in the order of positions. Corners are appended
// without splitting faces: two triangles give an indexCount of 6.
const std::uint32_t* GMesh::getIndexData() {
    if (!indexDataBuilt) {
        for (const GFace& face : faces)
            for (const GFaceCorner& corner : face.corners) indexData.push_back(static_cast<std::uint32_t>(corner.vertexIndex));
        indexCount = static_cast<int>(indexData.size());
        indexDataBuilt = true;
    }
    return indexData.data();
}

const float* GMesh::getPositionData() {
    if (!positionDataBuilt) {
        flatten3(positions, positionData);
        // The counts are refreshed along with the array; createBuffers takes its upload sizes from
        // vertexCount.
        faceCount = static_cast<int>(faces.size());
        vertexCount = static_cast<int>(positions.size());
        positionDataBuilt = true;
    }
    return positionData.data();
}

const float* GMesh::getNormalData() {
    if (!normalDataBuilt) {
        flatten3(normals, normalData);
        normalDataBuilt = true;
    }
    return normalData.data();
}

const float* GMesh::getTexCoordData() {
    if (!texCoordDataBuilt) {
        for (const GTexCoord& t : texCoords) texCoordData.insert(texCoordData.end(), {t.u, t.v});
        texCoordDataBuilt = true;
    }
    return texCoordData.data();
}

const float* GMesh::getTangentData() {
    if (!tangentDataBuilt) {
        flatten3(tangents, tangentData);
        tangentDataBuilt = true;
    }
    return tangentData.data();
}

const float* GMesh::getBitangentData() {
    if (!bitangentDataBuilt) {
        flatten3(bitangents, bitangentData);
        bitangentDataBuilt = true;
    }
    return bitangentData.data();
}

// Derives one tangent and bitangent per face and stores them at its three vertices; a vertex
// shared by several faces keeps those of the last one, without averaging. The first face that is
// not a triangle empties both lists and returns 1. Without faces or texture coordinates nothing is
// done and the result is 0.
int GMesh::computeTangents() {
    if (faces.empty() || texCoords.empty()) return 0;
    bitangents.resize(positions.size());
    tangents.resize(positions.size());
    for (const GFace& face : faces) {
        if (face.corners.size() != 3) {
            tangents.clear();
            bitangents.clear();
            return 1;
        }
        const GFaceCorner& a = face.corners[0];
        const GFaceCorner& b = face.corners[1];
        const GFaceCorner& c = face.corners[2];
        // A corner outside the lists gets no tangent rather than a write past them.
        if (!cornerFits(a, positions.size(), texCoords.size()) || !cornerFits(b, positions.size(), texCoords.size()) ||
            !cornerFits(c, positions.size(), texCoords.size()))
            continue;
        const GVec4f e1 = positions[static_cast<size_t>(b.vertexIndex)] - positions[static_cast<size_t>(a.vertexIndex)];
        const GVec4f e2 = positions[static_cast<size_t>(c.vertexIndex)] - positions[static_cast<size_t>(a.vertexIndex)];
        const GTexCoord& ta = texCoords[static_cast<size_t>(a.texCoordIndex)];
        const GTexCoord& tb = texCoords[static_cast<size_t>(b.texCoordIndex)];
        const GTexCoord& tc = texCoords[static_cast<size_t>(c.texCoordIndex)];
        const float du1 = tb.u - ta.u, dv1 = tb.v - ta.v, du2 = tc.u - ta.u, dv2 = tc.v - ta.v;
        // Solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T and B, leaving out the
        // common divisor because normalize sets the length. Edges (2, 0, 0) and (0, 2, 0) with
        // (du, dv) of (1, 0) and (0, 1) give t = (2, 0, 0) and bt = (0, 2, 0), normalized to the X
        // and Y axes.
        GVec4f t = e1 * dv2 - e2 * dv1;
        GVec4f bt = e2 * du1 - e1 * du2;
        // A degenerate face gives a zero vector, which stays zero.
        t.normalize();
        bt.normalize();
        for (const GFaceCorner* corner : {&a, &b, &c}) {
            tangents[static_cast<size_t>(corner->vertexIndex)] = t;
            bitangents[static_cast<size_t>(corner->vertexIndex)] = bt;
        }
    }
    return 0;
}

// A single vertex index of 0 marks the whole mesh as 0-based, so a 0-based mesh has to use its
// first vertex to be recognised. Otherwise 1, 2, 3 become 0, 1, 2. The first loop finishes before
// anything changes, so a mesh is never half converted.
int GMesh::convertIndicesToZeroBased() {
    for (const GFace& face : faces)
        for (const GFaceCorner& corner : face.corners)
            if (corner.vertexIndex == 0) return 0;  // already 0-based
    for (GFace& face : faces) {
        for (GFaceCorner& corner : face.corners) {
            corner.vertexIndex -= 1;
            // -1 means the corner has no such index and must survive the shift.
            if (corner.normalIndex != -1) corner.normalIndex -= 1;
            if (corner.texCoordIndex != -1) corner.texCoordIndex -= 1;
        }
    }
    return 0;
}

// Scales about the model's origin and leaves w alone. Normals are not touched: a uniform positive
// factor keeps their directions.
void GMesh::scalePositions(float factor) {
    for (GVec4f& p : positions) {
        p.x *= factor;
        p.y *= factor;
        p.z *= factor;
    }
}
