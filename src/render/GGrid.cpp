/*
 * Builds a flat lattice of line segments once, keeps it in a GL vertex and index buffer, and draws
 * it in white through the scene's current camera. The constructor sets the pose and then fills the
 * buffers, so a GL context must exist before a grid is made. Range and spacing are baked into the
 * vertices, while position and rotation are read again at each draw.
 */
#include "render/GGrid.h"

#include <GL/glew.h>

#include "fx/AttributeSlots.h"
#include "objects/GCamera.h"
#include "render/DebugLines.h"
#include "render/GScene.h"

GGrid::GGrid() {
    position = GVec4f(0, 0, 0, 1);
    rotation = GVec4f(0, 0, 0, 1);
    // A virtual call in a constructor stays in this class, so the line grid is built here even
    // under a derived object.
    build();
}

GGrid::~GGrid() {
    // The water grid hands its buffer names over from its mesh; those stay the mesh's.
}

GMatrix16 GGrid::worldMatrix() const {
    return GMatrix16::translation(position.x, position.y, position.z) * GMatrix16::rotationX(rotation.x) *
           GMatrix16::rotationY(rotation.y) * GMatrix16::rotationZ(rotation.z);
}

int GGrid::build() {
    std::vector<float> vertices;
    // Each step adds one line as two end points. From -100 to 100 in steps of 1 that gives 201
    // lines per direction, 804 vertices in all. Spacing must be above zero, or the loop does not
    // end.
    for (float x = minCoord; x <= maxCoord; x += spacing) vertices.insert(vertices.end(), {x, 0, minCoord, x, 0, maxCoord});
    for (float z = minCoord; z <= maxCoord; z += spacing) vertices.insert(vertices.end(), {minCoord, 0, z, maxCoord, 0, z});
    vertexData = vertices;
    gridVertexCount = static_cast<std::uint32_t>(vertices.size() / 3);
    gridIndexData.resize(gridVertexCount);
    for (std::uint32_t i = 0; i < gridVertexCount; ++i) gridIndexData[i] = i;
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexData.size() * 4), vertexData.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(gridIndexData.size() * 4), gridIndexData.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return 0;
}

int GGrid::render(double, double, const GMatrix16* view, const GMatrix16*, int) {
    GCamera* camera = GScene::instance().getCurrentCamera();
    if (camera == nullptr) return 0;
    const GMatrix16 mvp = camera->projection * (view ? *view : GMatrix16::identity()) * worldMatrix();
    const float white[3] = {1, 1, 1};
    drawDebugLines(mvp, white, [&] {
        glEnableVertexAttribArray(fx::slot::POSITION);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexAttribPointer(fx::slot::POSITION, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        // The indices simply count up, one per vertex, so the vertex count is also the index
        // count.
        glDrawElements(GL_LINES, static_cast<GLsizei>(gridVertexCount), GL_UNSIGNED_INT, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(fx::slot::POSITION);
    });
    return 0;
}
