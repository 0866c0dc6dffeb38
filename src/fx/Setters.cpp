/*
 * Passes values, textures and GL state matrices on to a Parameter, doing nothing when it is null.
 * GL keeps its matrices column by column, so setStateMatrix reads them transposed, combines and
 * transforms them as rows, and stores 16 floats.
 */
#include "fx/Setters.h"

#include "fx/Parameter.h"
#include "math/GMatrix16.h"

namespace fx {

void setParameter(Parameter* p, const float* values, int count) {
    if (p != nullptr) p->setFloats(values, count);
}

void setMatrixRowMajor(Parameter* p, const float* matrix) {
    if (p != nullptr) p->setFloats(matrix, 16);
}

// `offset` and `count` are in whole matrices: offset 2 and count 3 write 48 floats starting at
// float 32. A negative offset is ignored.
void setMatrixArrayRowMajor(Parameter* p, int offset, int count, const float* matrices) {
    if (p != nullptr && offset >= 0) p->setFloats(matrices, 16 * count, 16 * offset);
}

namespace {

// GL hands matrices out column by column: as our rows that is the transpose.
GMatrix16 glMatrix(GLenum which) {
    GMatrix16 columnMajor;
    glGetFloatv(which, columnMajor.m);
    return columnMajor.transposed();
}

}  // namespace

void setStateMatrix(Parameter* p, StateMatrix matrix, StateTransform transform) {
    if (p == nullptr) return;
    GMatrix16 m;
    switch (matrix) {
        case StateMatrix::ModelView: m = glMatrix(GL_MODELVIEW_MATRIX); break;
        case StateMatrix::Projection: m = glMatrix(GL_PROJECTION_MATRIX); break;
        case StateMatrix::Texture: m = glMatrix(GL_TEXTURE_MATRIX); break;
        case StateMatrix::ModelViewProjection:
            // Vectors are columns, so the right-hand model-view matrix acts first.
            m = glMatrix(GL_PROJECTION_MATRIX) * glMatrix(GL_MODELVIEW_MATRIX);
            break;
    }
    // InverseTranspose passes through both ifs, inverse first. A determinant of 0 gives a default
    // GMatrix16 rather than a division by zero.
    if (transform == StateTransform::Inverse || transform == StateTransform::InverseTranspose) {
        m = GMatrix16::inverse(&m, m.determinant());
    }
    if (transform == StateTransform::Transpose || transform == StateTransform::InverseTranspose) {
        m = m.transposed();
    }
    p->setFloats(m.m, 16);
}

void setTexture(Parameter* p, GLuint texture) {
    if (p != nullptr) p->setTexture(texture);
}

void enableTexture(Parameter* p) {
    if (p != nullptr) p->setTextureEnabled(true);
}

void disableTexture(Parameter* p) {
    if (p != nullptr) p->setTextureEnabled(false);
}

}  // namespace fx
