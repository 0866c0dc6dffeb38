#pragma once

#include <string>
#include <vector>

class GMesh;

// Turns the raw records of an OBJ file into a mesh the GPU can draw: each face
// corner points at a position, a texture coordinate and a normal of its own,
// but a vertex buffer has one index for all three. Every distinct
// (position, texture, normal) corner becomes one vertex, polygons become
// triangle fans, and faces whose corners point outside the lists are left out
// with a warning naming the file and the line (faceLines[i] is face i's line).
// The indices keep the file's base (1-based, or 0-based when a vertex index 0
// shows the file counts from 0), so convertIndicesToZeroBased still applies.
// Returns the number of faces left out.
int buildObjVertices(GMesh* mesh, const std::string& fileName, const std::vector<int>& faceLines);
