#pragma once

#include <string>

class GMesh;

// The Wavefront OBJ and MTL subset the sky box is written in.
constexpr int MATERIAL_NOT_FOUND = 32;

// A new mesh with 1-based face indices, or null when the file cannot be opened.
// ".obj" is appended to a name that does not end with it.
GMesh* loadObjMesh(const std::string& path);
// 0 after reading the library, 16 when it cannot be opened.
int readMaterialLibrary(const std::string& fileName, GMesh* mesh);
// Adds one face; returns its number of corners.
int readFaceLine(const char* line, GMesh* mesh, int materialIndex);
// Index of the first material with exactly that name, or MATERIAL_NOT_FOUND.
int findMaterial(const std::string& name, const GMesh* mesh);
