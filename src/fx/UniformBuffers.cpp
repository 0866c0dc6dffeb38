#include "fx/UniformBuffers.h"

namespace fx {

bool keptInUniformBuffer(const ParameterDescription& parameter, int glslVersion) {
    // Vec4 and mat4 elements lie in a std140 block as tightly as in our values,
    // so the values are copied as they are; smaller types would need padding.
    const bool packed = parameter.type == ValueType::Vec4 || parameter.type == ValueType::Mat4;
    return packed && glslVersion >= 140 && parameter.arraySize > 0 &&
           parameter.arraySize * floatCount(parameter.type) >= UNIFORM_BUFFER_MIN_FLOATS;
}

std::string uniformBlockName(const std::string& parameterName) { return "fx_block_" + parameterName; }

}  // namespace fx
