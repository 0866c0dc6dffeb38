/*
 * Reads a text mesh and its material libraries into one GMesh, picking the action for each line by
 * its first letters. loadObjMesh makes a single pass: vertex lines fill the raw lists, face lines
 * become faces whose corners hold indices into those lists, and material lines change the index
 * given to the faces that follow. The order of lines therefore matters, both for that current
 * material and for negative indices, which count from the lists as they stand. After the pass a
 * default material is ensured and buildObjVertices turns the raw records into drawable vertices.
 */
#include "models/ObjReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "models/GMesh.h"
#include "models/ObjVertices.h"
#include "objects/GTextureCache.h"
#include "platform/ImageReader.h"
#include "platform/PathUtil.h"
#include "platform/RegularFiles.h"
#include "platform/TextFields.h"

using namespace textfields;

namespace {

// Room for 23 characters and the terminator, more than the 20 a 64-bit number with its sign can
// need.
constexpr std::size_t CORNER_FIELD_SIZE = 24;

// Owns the C file handle for one scope, so early returns in the readers still close it. Copying is
// deleted because two owners would close the same handle twice. Test the object before calling
// readLine, which uses the handle unchecked.
class File {
public:
    // Only regular files: a device or a folder named in a file never opens.
    explicit File(const std::string& path)
        : handle(regularFileProblem(path).empty() ? std::fopen(path.c_str(), "r") : nullptr) {}
    ~File() {
        if (handle != nullptr) std::fclose(handle);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    explicit operator bool() const { return handle != nullptr; }
    // A line of at most 254 characters; a longer one comes in pieces. Tabs
    // separate like spaces (many writers use them between fields).
    bool readLine(char (&line)[LINE_SIZE]) {
        if (std::fgets(line, LINE_SIZE, handle) == nullptr) return false;
        // The number goes up only when the previous piece ended in a newline, so the pieces of one
        // long line share a number. A line of 300 characters comes as two pieces, both reported as
        // the same line.
        if (lineEnded) ++lineNumber;
        const std::size_t length = std::strlen(line);
        lineEnded = length > 0 && line[length - 1] == '\n';
        for (char* c = line; *c != '\0'; ++c)
            if (*c == '\t') *c = ' ';
        return true;
    }
    int line() const { return lineNumber; }

private:
    std::FILE* handle;
    int lineNumber = 0;
    bool lineEnded = true;
};

// A name written in a file is looked for beside that file first, then, as the
// demo's own data writes it, relative to the working folder.
std::string besideFile(const std::string& folder, const char* name) {
    namespace fs = std::filesystem;
    if (name[0] == '\0' || folder.empty()) return name;
    std::error_code error;
    const fs::path written(name);
    if (written.is_absolute()) return name;
    const fs::path beside = fs::path(folder) / written;
    // The overload with an error code returns false on a file system failure instead of throwing,
    // and the name then falls through unchanged.
    if (fs::is_regular_file(beside, error)) return beside.string();
    return name;
}

// An index field: 0 when empty or without digits, as atoi reads it, but without
// atoi's undefined overflow: a number beyond int is INT_MIN, which no list holds.
// A negative index counts back from the end of the list read so far. Read as
// a long long: a long is only as wide as an int on Windows.
int cornerIndex(const char* field, std::size_t listSize) {
    char* end = nullptr;
    const long long value = std::strtoll(field, &end, 10);
    // strtoll clamps a number too long for 64 bits to its own limits, so this test catches that
    // case as well.
    if (value > INT_MAX || value < -static_cast<long long>(INT_MAX)) return INT_MIN;
    if (value >= 0) return static_cast<int>(value);
    // With 8 entries read so far, -1 gives 8 + 1 - 1 = 8, the last one, and -8 gives 1. -9 gives
    // 0, which lies before the list and becomes INT_MIN.
    const long long absolute = static_cast<long long>(listSize) + 1 + value;
    return absolute >= 1 ? static_cast<int>(absolute) : INT_MIN;
}

void readColor(const char* line, float (&color)[3]) {
    std::size_t pos = 2;
    for (float& c : color) c = readFloatField(line, pos);
}

// Replaces a material of the same name in place, so indices already stored in faces keep pointing
// at the right entry.
void storeMaterial(GMesh* mesh, const GMaterial& material) {
    const int index = findMaterial(material.name, mesh);
    if (index == MATERIAL_NOT_FOUND) {
        mesh->materials.push_back(material);
    } else {
        mesh->materials[static_cast<size_t>(index)] = material;
    }
}

void loadMaterialTextures(GMesh* mesh, int index, const std::string& folder) {
    const GMaterial& material = mesh->materials[static_cast<size_t>(index)];
    GTextureCache* cache = GTextureCache::instance();
    const int flags = READ_ORIGIN_UL | READ_BUILD_MIPMAPS;
    // The first material that supplies a texture of a kind wins.
    if (mesh->colorMap == -1 && material.diffuseTextureName[0] != '\0') {
        mesh->colorMap = cache->loadTexture(besideFile(folder, material.diffuseTextureName), flags);
    }
    if (mesh->bumpMap == -1 && material.bumpTextureName[0] != '\0') {
        mesh->bumpMap = cache->loadTexture(besideFile(folder, material.bumpTextureName), flags);
    }
    if (mesh->reflectionMap == -1 && material.reflectionTextureName[0] != '\0') {
        mesh->reflectionMap = cache->loadTexture(besideFile(folder, material.reflectionTextureName), flags);
    }
}

}  // namespace

int findMaterial(const std::string& name, const GMesh* mesh) {
    for (size_t i = 0; i < mesh->materials.size(); ++i) {
        if (name == mesh->materials[i].name) return static_cast<int>(i);
    }
    return MATERIAL_NOT_FOUND;
}

// Splits the line into blank-separated corners and each corner at its slashes. Call it while the
// file is being read, in file order, because negative indices are resolved against the current
// list sizes.
int readFaceLine(const char* line, GMesh* mesh, int materialIndex) {
    char copy[LINE_SIZE] = {};
    std::strncpy(copy, line, LINE_SIZE - 1);
    // Blanks out the leading letter so that skipBlanks drops it together with the spaces after it.
    if (copy[0] != '\0') copy[0] = ' ';
    skipBlanks(copy);
    std::size_t length = std::strlen(copy);
    // Trailing blanks and the line end must go, or the loop below would run once more and add an
    // empty corner.
    while (length > 0 && (copy[length - 1] == ' ' || copy[length - 1] == '\t' || copy[length - 1] == '\n' ||
                          copy[length - 1] == '\r')) {
        copy[--length] = '\0';
    }
    GFace face;
    face.materialIndex = materialIndex;
    std::size_t pos = 0;
    while (pos < length) {
        char token[FIELD_SIZE];
        readNameField(copy, pos, token, sizeof token);
        char fields[3][CORNER_FIELD_SIZE] = {};
        // "7/2/5" fills all three fields and "7" only the first. "7//5" leaves the middle one
        // empty, so that corner has no texture coordinate. With a third slash, as in "1/2/3/4",
        // the corner is still added, with vertex index 0 and -1 for the others.
        const char* first = std::strchr(token, '/');
        const char* second = first != nullptr ? std::strchr(first + 1, '/') : nullptr;
        const bool moreThanTwo = second != nullptr && std::strchr(second + 1, '/') != nullptr;
        auto copyPart = [](char (&out)[CORNER_FIELD_SIZE], const char* begin, const char* end) {
            // A longer part is cut to fit. 23 digits without leading zeros still overflow in
            // cornerIndex and end as INT_MIN.
            const size_t n = std::min(static_cast<size_t>(end - begin), CORNER_FIELD_SIZE - 1);
            std::memcpy(out, begin, n);
            out[n] = '\0';
        };
        if (moreThanTwo) {
            // all three fields stay empty
        } else if (first == nullptr) {
            copyPart(fields[0], token, token + std::strlen(token));
        } else if (second == nullptr) {
            copyPart(fields[0], token, first);
            copyPart(fields[1], first + 1, token + std::strlen(token));
        } else {
            copyPart(fields[0], token, first);
            copyPart(fields[1], first + 1, second);
            copyPart(fields[2], second + 1, token + std::strlen(token));
        }
        GFaceCorner corner;
        corner.vertexIndex = cornerIndex(fields[0], mesh->positions.size());
        corner.texCoordIndex = fields[1][0] != '\0' ? cornerIndex(fields[1], mesh->texCoords.size()) : -1;
        corner.normalIndex = fields[2][0] != '\0' ? cornerIndex(fields[2], mesh->normals.size()) : -1;
        face.corners.push_back(corner);
    }
    // Counted before the move, which hands the corners over to the mesh.
    const int corners = static_cast<int>(face.corners.size());
    mesh->faces.push_back(std::move(face));
    return corners;
}

// Collects properties in m until the next 'n' line stores it and starts another. The first one
// stored is thus the default material, with whatever the file set before its first name.
int readMaterialLibrary(const std::string& fileName, GMesh* mesh) {
    GMaterial m = GMaterial::defaults();
    File file(fileName);
    if (!file) {
        // The entry added is named "Default", not after the file. Asking for "Default" when no
        // such file opens therefore adds that material at most once.
        if (findMaterial(fileName, mesh) == MATERIAL_NOT_FOUND) mesh->materials.push_back(m);
        return 16;
    }
    char line[LINE_SIZE];
    while (file.readLine(line)) {
        skipBlanks(line);
        std::size_t pos = 0;
        switch (line[0]) {
            case 'K':
                if (line[1] == 'a') readColor(line, m.ambient);
                if (line[1] == 'd') readColor(line, m.diffuse);
                if (line[1] == 's') readColor(line, m.specular);
                break;
            case 'N':
                if (line[1] == 's') {
                    pos = 2;
                    m.shininess = readFloatField(line, pos);
                }
                break;
            case 'b':
                pos = 4;
                readPathField(line, pos, m.bumpTextureName, FIELD_SIZE);
                break;
            case 'm':
                // The length is checked first because the characters after the terminator may be
                // left over from an earlier, longer line.
                if (std::strlen(line) > 5 && line[4] == 'K' && line[5] == 'd') {
                    pos = 6;
                    readPathField(line, pos, m.diffuseTextureName, FIELD_SIZE);
                } else if (std::strlen(line) > 4 && line[4] == 'r') {
                    pos = 8;
                    readPathField(line, pos, m.reflectionTextureName, FIELD_SIZE);
                }
                break;
            case 'n': {
                storeMaterial(mesh, m);
                m = GMaterial();  // later materials start from zero, not from the defaults
                pos = 7;
                readNameField(line, pos, m.name, FIELD_SIZE);
                break;
            }
            default:
                break;
        }
    }
    // No further 'n' line follows to store the last material. Here an entry that already has its
    // name is kept, not replaced.
    if (findMaterial(m.name, mesh) == MATERIAL_NOT_FOUND) mesh->materials.push_back(m);
    return 0;
}

// The caller owns the returned mesh. Material problems only cause warnings; loading goes on.
GMesh* loadObjMesh(const std::string& path) {
    std::string name = path;
    if (!endsWith(name, ".obj")) name += ".obj";
    File file(name);
    if (!file) return nullptr;
    auto* mesh = new GMesh();
    const std::string folder = folderOf(name);
    // Runs parallel to mesh->faces: readFaceLine adds exactly one face per call, and its line
    // number is pushed right after.
    std::vector<int> faceLines;
    std::string libraries;  // named in warnings about materials not found
    // Faces before the first 'u' line get material 0, which exists by the end because of the
    // "Default" call after the loop.
    int current = 0;
    char line[LINE_SIZE];
    while (file.readLine(line)) {
        skipBlanks(line);
        std::size_t pos = 0;
        char field[FIELD_SIZE];
        switch (line[0]) {
            case 'f':
                readFaceLine(line, mesh, current);
                faceLines.push_back(file.line());
                break;
            case 'm': {
                pos = 7;
                readNameField(line, pos, field, sizeof field);
                const std::string library = besideFile(folder, field);
                libraries += (libraries.empty() ? "" : ", ") + library;
                if (readMaterialLibrary(library, mesh) != 0)
                    std::cerr << "Warning: " << name << " line " << file.line() << ": cannot read the material library "
                              << field << std::endl;
                break;
            }
            case 'u': {
                pos = 6;
                readNameField(line, pos, field, sizeof field);
                const int i = findMaterial(field, mesh);
                if (i == MATERIAL_NOT_FOUND) {
                    // An unknown name is tried as a library file of that name, then looked up
                    // again. "Default" without any library succeeds this way: the file does not
                    // open, the default material is added and the second search finds it. If the
                    // name is still missing, the faces that follow carry -1.
                    readMaterialLibrary(besideFile(folder, field), mesh);
                    const int j = findMaterial(field, mesh);
                    current = j == MATERIAL_NOT_FOUND ? -1 : j;
                    if (current == -1)
                        std::cerr << "Warning: " << name << " line " << file.line() << ": no material " << field
                                  << " in " << (libraries.empty() ? "any library" : libraries) << std::endl;
                } else {
                    current = i;
                    mesh->materialIndex = i;
                    // Textures are loaded when a material is used, not when its library is read,
                    // so unused materials cost no image loading.
                    loadMaterialTextures(mesh, i, folder);
                }
                break;
            }
            case 'v':
                if (line[1] == ' ') {
                    pos = 2;
                    // Separate declarators run from left to right, so the shared pos yields x, y
                    // and z in file order. As arguments of a single call, the three reads would
                    // have no fixed order.
                    const float x = readFloatField(line, pos), y = readFloatField(line, pos), z = readFloatField(line, pos);
                    // w is 1 for positions and 0 for normals, so a matrix's translation moves
                    // points but leaves directions alone.
                    mesh->positions.emplace_back(x, y, z, 1.0f);
                } else if (line[1] == 'n') {
                    pos = 3;
                    const float x = readFloatField(line, pos), y = readFloatField(line, pos), z = readFloatField(line, pos);
                    mesh->normals.emplace_back(x, y, z, 0.0f);
                } else if (line[1] == 't') {
                    pos = 3;
                    const float u = readFloatField(line, pos), v = readFloatField(line, pos);
                    mesh->texCoords.push_back({u, v});
                }
                break;
            default:
                break;
        }
    }
    // Leaves the mesh with at least one material, even when the file names no library.
    readMaterialLibrary("Default", mesh);
    // Must come last: positive indices may refer to vertices written after the face, so the lists
    // have to be complete before corners are checked against them.
    buildObjVertices(mesh, name, faceLines);
    return mesh;
}
