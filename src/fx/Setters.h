#pragma once

#include <GL/glew.h>

namespace fx {

class Parameter;

// Setters in the manner of a shading runtime: a null parameter is accepted and
// ignored. Matrices are 16 floats, row-major for column vectors.
void setParameter(Parameter* p, const float* values, int count);
void setMatrixRowMajor(Parameter* p, const float* matrix);
void setMatrixArrayRowMajor(Parameter* p, int offset, int count, const float* matrices);

// Which GL matrix and how to transform it before it is stored.
enum class StateMatrix { ModelView, Projection, Texture, ModelViewProjection };
enum class StateTransform { Identity, Transpose, Inverse, InverseTranspose };
void setStateMatrix(Parameter* p, StateMatrix matrix, StateTransform transform);

void setTexture(Parameter* p, GLuint texture);
void enableTexture(Parameter* p);
void disableTexture(Parameter* p);

}  // namespace fx
