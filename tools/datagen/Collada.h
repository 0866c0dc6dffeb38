#pragma once

#include <string>
#include <vector>

#include "Geometry.h"

// A material of the COLLADA file: a diffuse texture, optionally a bump texture.
struct ColladaMaterial {
    std::string name;
    std::string diffuseTexture;  // path as the program opens it, relative to the working directory
    std::string bumpTexture;     // empty: none
    float ambient = 0.35f;
    float specular = 0.1f;
    float shininess = 16.0f;
};

// Writes a COLLADA 1.4.1 file, Y up, one node with identity transform per mesh,
// in the order given (the importer keeps that order).
void writeCollada(const std::string& path, const std::vector<ColladaMaterial>& materials,
                  const std::vector<MeshData>& meshes);
