// The debug drawing of the bounding volumes: declared with the volumes in the
// math layer, defined here because drawing needs the effects and the camera.
#include <GL/glew.h>

#include "fx/AttributeSlots.h"
#include "math/GBoundingBox.h"
#include "render/DebugLines.h"

namespace {

// Fixed-function vertices from memory for the debug-line effect; `drawFaces` issues the draws.
void drawVertexLines(const GMatrix16& mvp, const float color[3], const float* vertices, const auto& drawFaces) {
    drawDebugLines(mvp, color, [&] {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexPointer(3, GL_FLOAT, 0, vertices);
        glEnableClientState(GL_VERTEX_ARRAY);
        drawFaces();
        // Leave no vertex array on for later drawing, whether or not it aliases attribute 0.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableVertexAttribArray(fx::slot::POSITION);
    });
}

}  // namespace

int GBoundingBox::draw(const GMatrix16* view, const GMatrix16* model) {
    const GMatrix16 mvp = currentProjection() * (view ? *view : GMatrix16::identity()) *
                          (model ? *model : GMatrix16::identity());
    static const int loops[6][4] = {{1, 0, 4, 5}, {0, 2, 6, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {1, 0, 2, 3}, {5, 4, 6, 7}};
    float vertices[24 * 3];
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const GVec4f& c = corners[loops[f][k]];
            float* v = &vertices[3 * (4 * f + k)];
            v[0] = c.x;
            v[1] = c.y;
            v[2] = c.z;
        }
    }
    const float red[3] = {1, 0, 0};
    drawVertexLines(mvp, red, vertices, [] {
        for (int f = 0; f < 6; ++f) glDrawArrays(GL_LINE_LOOP, 4 * f, 4);
    });
    return 0;
}

int GBoundingSphere::draw(const GMatrix16* view) {
    const GMatrix16 mvp = currentProjection() * (view ? *view : GMatrix16::identity());
    static const float cube[24][3] = {
        {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},   {-.5f, .5f, .5f},  {.5f, .5f, .5f},     // +z
        {-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f},  {.5f, -.5f, -.5f}, {.5f, .5f, -.5f},    // -z
        {-.5f, -.5f, .5f},  {-.5f, .5f, .5f},   {-.5f, -.5f, -.5f}, {-.5f, .5f, -.5f},  // -x
        {.5f, -.5f, -.5f},  {.5f, .5f, -.5f},   {.5f, -.5f, .5f},  {.5f, .5f, .5f},     // +x
        {-.5f, .5f, .5f},   {.5f, .5f, .5f},    {-.5f, .5f, -.5f}, {.5f, .5f, -.5f},    // +y
        {-.5f, -.5f, .5f},  {-.5f, -.5f, -.5f}, {.5f, -.5f, .5f},  {.5f, -.5f, -.5f}};  // -y
    float vertices[24 * 3];
    for (int i = 0; i < 24; ++i) {
        vertices[3 * i] = cube[i][0] * 2 * radius + center.x;
        vertices[3 * i + 1] = cube[i][1] * 2 * radius + center.y;
        vertices[3 * i + 2] = cube[i][2] * 2 * radius + center.z;
    }
    static const float faceColors[6][4] = {{1, 0, 0, 1}, {.5f, .5f, 0, 1}, {0, 1, 0, 1},
                                           {0, .5f, .5f, 1}, {0, 0, 1, 1}, {.5f, 0, .5f, 1}};
    const float green[3] = {0, 1, 0};
    drawVertexLines(mvp, green, vertices, [] {
        for (int f = 0; f < 6; ++f) {
            glColor4fv(faceColors[f]);
            glDrawArrays(GL_TRIANGLE_STRIP, 4 * f, 4);
        }
    });
    return 0;
}
