// The OBJ reader and the mesh steps that follow it in the sky box: index
// conversion, tangents and the flat arrays the buffers are filled from.
#include <cstring>

#include "FuzzInput.h"
#include "models/GMesh.h"
#include "models/ObjReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is an OBJ file, and after a line "#mtl" its material library.
    const char* split = static_cast<const char*>(memmem(data, size, "\n#mtl\n", 6));
    const std::size_t objSize = split ? static_cast<std::size_t>(split - reinterpret_cast<const char*>(data)) : size;
    const std::string path = fuzzinput::write("shape.obj", data, objSize);
    if (split) fuzzinput::write("shape.mtl", data + objSize + 6, size - objSize - 6);
    else fuzzinput::write("shape.mtl", nullptr, 0);
    GMesh* mesh = loadObjMesh(path);
    if (mesh == nullptr) return 0;
    mesh->convertIndicesToZeroBased();
    mesh->computeTangents();
    const std::uint32_t* indices = mesh->getIndexData();
    mesh->getPositionData();
    mesh->getNormalData();
    mesh->getTexCoordData();
    mesh->getTangentData();
    mesh->getBitangentData();
    // What the buffers would be drawn with stays inside the vertex lists.
    for (int i = 0; i < mesh->indexCount; ++i)
        if (indices[i] >= mesh->positions.size()) __builtin_trap();
    if (!mesh->texCoords.empty() && mesh->texCoords.size() != mesh->positions.size()) __builtin_trap();
    if (!mesh->normals.empty() && mesh->normals.size() != mesh->positions.size()) __builtin_trap();
    delete mesh;
    return 0;
}
