// Renders previews of the generated content to PNG files, to look at them:
// a contact sheet of the textures, the castle from a few angles and the dwarf
// in its bind pose and through its dance. Runs on any GL 2 context (Xvfb will do).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <GL/glu.h>
#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Dwarf.h"

namespace fs = std::filesystem;

namespace {

// Shared by the imports of the castle, the dwarf and the sky box. The drawing code depends on what
// these imports deliver: it reads normals and faces with three indices.
constexpr unsigned IMPORT_FLAGS = 0x79ACB;
// Size of the off-screen picture, not of the window. The renderbuffers, the viewport, the aspect
// ratio and save() all use it and must agree.
constexpr int WIDTH = 800, HEIGHT = 600;

struct Texture {
    GLuint name = 0;
};

// Textures by name, kept for the whole run. Neither the folder nor the row order is part of the
// key, so a name keeps the orientation of its first load.
std::map<std::string, GLuint> textureCache;

// Model textures are read with their first row at the top, the sky box's with it at the bottom.
GLuint loadTexture(const fs::path& root, const std::string& name, bool firstRowAtBottom = false) {
    // 0 stands for "no texture"; drawScene() then draws the mesh in plain white.
    if (name.empty()) return 0;
    const auto found = textureCache.find(name);
    if (found != textureCache.end()) return found->second;
    int w = 0, h = 0, n = 0;
    // stb_image keeps this as a global setting, so it is set before each load, in both directions;
    // otherwise the previous texture's choice would carry over.
    stbi_set_flip_vertically_on_load(firstRowAtBottom ? 1 : 0);
    // The 4 asks for RGBA whatever the file holds, which is what the upload below expects. n still
    // reports the file's own channel count and is not used.
    unsigned char* pixels = stbi_load((root / name).string().c_str(), &w, &h, &n, 4);
    GLuint texture = 0;
    if (pixels != nullptr) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Must be set before glTexImage2D, since the upload triggers the making of the smaller
        // levels. Without them the mipmap filter below would leave the texture incomplete, and it
        // would not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
    } else {
        std::fprintf(stderr, "preview: cannot read texture %s\n", name.c_str());
    }
    // A failure is stored too, as 0, so a missing file is reported once and not for each mesh and
    // view that uses it.
    textureCache[name] = texture;
    return texture;
}

// Writes what is in the bound framebuffer, so it has to be called after the drawing and before the
// next beginView() clears it.
void save(const fs::path& path) {
    std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < HEIGHT; ++y) {
        // GL returns the bottom row first and PNG wants the top row first: output row 0 is copied
        // from row 599.
        std::copy_n(&pixels[static_cast<size_t>((HEIGHT - 1 - y) * WIDTH * 4)], WIDTH * 4, &flipped[static_cast<size_t>(y * WIDTH * 4)]);
    }
    // Blending is never turned on, so a texture's alpha lands in the framebuffer as it is. Without
    // this the picture would have see-through parts.
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    stbi_write_png(path.string().c_str(), WIDTH, HEIGHT, 4, flipped.data(), WIDTH * 4);
    std::printf("wrote %s\n", path.string().c_str());
}

// Clears the picture and sets camera and light. Each view starts here, before any drawing. Y is
// up, and whatever is nearer than 1 unit or farther than farPlane is cut off.
void beginView(float eyeX, float eyeY, float eyeZ, float atX, float atY, float atZ, float fovy, float farPlane) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glClearColor(0.55f, 0.7f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast matters: 800 / 600 in integers would be 1 and would stretch the picture, instead of
    // 1.333.
    gluPerspective(fovy, static_cast<double>(WIDTH) / HEIGHT, 1.0, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eyeX, eyeY, eyeZ, atX, atY, atZ, 0, 1, 0);
    const float light[] = {0.45f, 0.8f, 0.35f, 0.0f};
    // GL transforms the light by the modelview matrix of this moment. Set after gluLookAt, it
    // stays fixed in the scene and doesn't follow the camera. The last component, 0, makes it a
    // direction and not a place.
    glLightfv(GL_LIGHT0, GL_POSITION, light);
}

// Posed positions and normals of one mesh: identity for an unskinned mesh.
struct Posed {
    // Both are indexed by the mesh's own vertex numbers, so the face indices work on them
    // unchanged.
    std::vector<aiVector3D> positions, normals;
};

Posed pose(const aiScene* scene, const aiMesh* mesh, const std::map<std::string, aiMatrix4x4>& globals) {
    Posed out{std::vector<aiVector3D>(mesh->mVertices, mesh->mVertices + mesh->mNumVertices),
              std::vector<aiVector3D>(mesh->mNormals, mesh->mNormals + mesh->mNumVertices)};
    // An empty map also means "leave as imported"; the castle is drawn that way.
    if (mesh->mNumBones == 0 || globals.empty()) return out;
    // The loops below add up weighted shares, so the sums must start from zero and not from the
    // copied bind pose.
    std::fill(out.positions.begin(), out.positions.end(), aiVector3D());
    std::fill(out.normals.begin(), out.normals.end(), aiVector3D());
    for (unsigned b = 0; b < mesh->mNumBones; ++b) {
        const aiBone* bone = mesh->mBones[b];
        // Read from right to left: the offset matrix takes a vertex from the mesh into the bone's
        // space, and the global transform puts it where the bone is now. at() throws for a bone
        // without an entry, so globals must come from the tree that holds the bones.
        const aiMatrix4x4 skin = globals.at(bone->mName.C_Str()) * bone->mOffsetMatrix;
        // Drops the translation, which must not shift a direction. The blended normals aren't
        // brought back to length 1 here; GL_NORMALIZE in drawScene() does that.
        const aiMatrix3x3 rotation(skin);
        for (unsigned w = 0; w < bone->mNumWeights; ++w) {
            const auto& vw = bone->mWeights[w];
            out.positions[vw.mVertexId] += (skin * mesh->mVertices[vw.mVertexId]) * vw.mWeight;
            out.normals[vw.mVertexId] += (rotation * mesh->mNormals[vw.mVertexId]) * vw.mWeight;
        }
    }
    (void)scene;
    return out;
}

void drawScene(const aiScene* scene, const fs::path& root, const std::map<std::string, aiMatrix4x4>& globals,
               bool hideSixth) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    // Lets glColor set the material colour, so the white below leaves the textures untinted under
    // the light.
    glEnable(GL_COLOR_MATERIAL);
    const float ambient[] = {0.35f, 0.35f, 0.38f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        if (hideSixth && i == 5) continue;  // the demo never shows the sixth mesh
        const aiMesh* mesh = scene->mMeshes[i];
        aiString path;
        const bool textured = aiGetMaterialTexture(scene->mMaterials[mesh->mMaterialIndex], aiTextureType_DIFFUSE, 0,
                                                   &path, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == AI_SUCCESS;
        const GLuint texture = textured ? loadTexture(root, path.C_Str()) : 0;
        if (texture != 0) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        } else {
            // GL state outlasts the mesh, so without this an untextured mesh would be drawn with
            // the previous one's texture.
            glDisable(GL_TEXTURE_2D);
        }
        glColor3f(1, 1, 1);
        const Posed posed = pose(scene, mesh, globals);
        glBegin(GL_TRIANGLES);
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            // A point or line would add one or two vertices to the triangle stream and shift all
            // the triangles after it.
            if (mesh->mFaces[f].mNumIndices != 3) continue;
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned v = mesh->mFaces[f].mIndices[k];
                if (mesh->HasTextureCoords(0)) {
                    // The demo flips v on import and reads textures top row first.
                    glTexCoord2f(mesh->mTextureCoords[0][v].x, 1.0f - mesh->mTextureCoords[0][v].y);
                }
                glNormal3f(posed.normals[v].x, posed.normals[v].y, posed.normals[v].z);
                glVertex3f(posed.positions[v].x, posed.positions[v].y, posed.positions[v].z);
            }
        }
        glEnd();
    }
    // The sky box code in main() draws without setting up lighting itself and relies on it being
    // off after this.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
}

// Global transforms of the bind pose with each joint turned by its dance angles.
void collectGlobals(const aiNode* node, const aiMatrix4x4& parent, const std::map<std::string, dwarf::JointAngles>& angles,
                    const aiVector3D& hipOffset, std::map<std::string, aiMatrix4x4>& out) {
    // Starts from the node's place relative to its parent. The recursion passes each finished
    // global on as the parent of the children, so a turned joint carries everything below it
    // along.
    aiMatrix4x4 local = node->mTransformation;
    const auto a = angles.find(node->mName.C_Str());
    if (a != angles.end()) {
        aiMatrix4x4 rx, ry, rz;
        // The angles are in degrees: 90 * 3.14159265 / 180 gives 1.5708.
        aiMatrix4x4::RotationX(a->second.x * 3.14159265f / 180.0f, rx);
        aiMatrix4x4::RotationY(a->second.y * 3.14159265f / 180.0f, ry);
        aiMatrix4x4::RotationZ(a->second.z * 3.14159265f / 180.0f, rz);
        // Multiplied on the right, the turns happen in the joint's own space, about its origin, so
        // the joint keeps its distance from its parent. A vertex is turned about z first, then y,
        // then x.
        local = local * rx * ry * rz;
    }
    aiMatrix4x4 global = parent * local;
    // Only the root gets the offset; the other nodes inherit it through global. Adding it at each
    // node would move deeper bones several times over.
    if (node->mParent == nullptr) {
        aiMatrix4x4 move;
        aiMatrix4x4::Translation(hipOffset, move);
        global = move * global;
    }
    out[node->mName.C_Str()] = global;
    for (unsigned i = 0; i < node->mNumChildren; ++i) collectGlobals(node->mChildren[i], global, angles, hipOffset, out);
}

void contactSheet(const fs::path& root, const fs::path& outFile) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Data")) {
        if (entry.path().extension() == ".tga") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps each texture in the same cell from run
    // to run.
    std::sort(files.begin(), files.end());
    const int cell = 160, columns = 7;
    // Division rounded up: 14 files need (14 + 6) / 7 = 2 rows, 15 need 21 / 7 = 3.
    const int rows = static_cast<int>((files.size() + columns - 1) / columns);
    std::vector<unsigned char> sheet(static_cast<size_t>(cell * columns * cell * rows * 3), 40);
    for (size_t i = 0; i < files.size(); ++i) {
        int w = 0, h = 0, n = 0;
        // Relies on stb_image's default row order, top first, as main() makes the sheet before
        // loadTexture() changes that setting. A file that can't be read leaves its cell grey but
        // is still counted in the message.
        unsigned char* p = stbi_load(files[i].string().c_str(), &w, &h, &n, 4);
        if (p == nullptr) continue;
        // Cells fill row by row: file 8 is in column 1 of row 1, at pixel (160, 160).
        const int ox = static_cast<int>(i % columns) * cell, oy = static_cast<int>(i / columns) * cell;
        // Uses 156 of the 160 pixels, which leaves a gap of 4 between the cells.
        for (int y = 0; y < cell - 4; ++y) {
            for (int x = 0; x < cell - 4; ++x) {
                // Takes the nearest source pixel and stretches the image to a square. The result
                // stays inside the image: for a width of 512, x = 155 reads column 155 * 512 / 156
                // = 508.
                const unsigned char* s = &p[4 * ((y * h / (cell - 4)) * w + x * w / (cell - 4))];
                const float alpha = s[3] / 255.0f;
                unsigned char* d = &sheet[static_cast<size_t>(3 * ((oy + y) * cell * columns + ox + x))];
                // Blends over the same grey, 40, that fills the sheet: alpha 0 gives the
                // background and alpha 255 the texture's own colour.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(s[c] * alpha + 40 * (1 - alpha));
            }
        }
        stbi_image_free(p);
    }
    stbi_write_png(outFile.string().c_str(), cell * columns, cell * rows, 3, sheet.data(), cell * columns * 3);
    std::printf("wrote %s (%zu textures)\n", outFile.string().c_str(), files.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: moatlight-preview CONTENT_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1], out = argv[2];
    // The PNG writers don't create folders, so this comes before the first picture.
    fs::create_directories(out);
    contactSheet(root, out / "textures.png");

    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "preview", nullptr, nullptr);
    if (window == nullptr) return 1;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    glewInit();
    // The hidden window is only 64 by 64, so the views go to a framebuffer of their own. It stays
    // bound from here on: the drawing lands in it and save() reads from it. These calls need the
    // entry points that glewInit() has loaded.
    GLuint fbo, color, depth;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, WIDTH, HEIGHT);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, WIDTH, HEIGHT);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    const aiScene* castle = aiImportFile((root / "Data/Models/castle/castle_tex_f.DAE").string().c_str(), IMPORT_FLAGS);
    // A model that can't be imported only drops its own pictures; the rest is still made and the
    // exit code stays 0.
    if (castle != nullptr) {
        // Each row holds the eye position and then the point looked at.
        const float views[][6] = {{0, 0, 400, 20, -110, 60},       {600, 250, 600, 20, -120, 20},
                                  {-20, -112, 330, -45, -140, 95}, {120, -128, 95, 178, -146, 165},
                                  {0, 900, 60, 20, -148, 20}};
        int n = 0;
        for (const auto& v : views) {
            beginView(v[0], v[1], v[2], v[3], v[4], v[5], 60.0f, 5000.0f);
            drawScene(castle, root, {}, true);
            save(out / ("castle_" + std::to_string(n++) + ".png"));
        }
        aiReleaseImport(castle);
    }
    const aiScene* character = aiImportFile((root / "Data/Models/Characters/Dwarf.x").string().c_str(), IMPORT_FLAGS);
    if (character != nullptr) {
        std::map<std::string, dwarf::JointAngles> none;
        std::map<std::string, aiMatrix4x4> globals;
        // With no angles and no offset this gives the transforms as stored in the file, starting
        // from an identity parent.
        collectGlobals(character->mRootNode, aiMatrix4x4(), none, aiVector3D(), globals);
        const float eyes[][3] = {{0, 50, 160}, {160, 50, 0}};
        int n = 0;
        for (const auto& e : eyes) {
            beginView(e[0], e[1], e[2], 0, 45, 0, 50.0f, 1000.0f);
            drawScene(character, root, globals, false);
            save(out / ("dwarf_bind_" + std::to_string(n++) + ".png"));
        }
        const auto poses = dwarf::dance();
        // Picks three poses by index, so dance() has to deliver at least nine.
        for (const size_t k : {size_t{2}, size_t{5}, size_t{8}}) {
            std::map<std::string, dwarf::JointAngles> angles;
            // A pose stores its angles in the order of dwarf::skeleton(). They are keyed by bone
            // name here because collectGlobals() looks them up by node name.
            for (size_t b = 0; b < dwarf::skeleton().size(); ++b) angles[dwarf::skeleton()[b].name] = poses[k].angles[b];
            globals.clear();
            const V3 hip = poses[k].hipOffset;
            collectGlobals(character->mRootNode, aiMatrix4x4(), angles, aiVector3D(hip.x, hip.y, hip.z), globals);
            beginView(60, 60, 150, 0, 45, 0, 50.0f, 1000.0f);
            drawScene(character, root, globals, false);
            save(out / ("dwarf_dance_" + std::to_string(k) + ".png"));
        }
        aiReleaseImport(character);
    }
    // The sky box from its centre: corners and edges must not show seams.
    const aiScene* box = aiImportFile((root / "Data/skybox.obj").string().c_str(), IMPORT_FLAGS);
    if (box != nullptr && box->mNumMeshes == 1) {
        // Picked with f / 2: triangles 0 and 1 use "up", 10 and 11 use "east". The mesh may
        // therefore have no more than twelve triangles.
        const char* faces[] = {"up", "down", "south", "west", "north", "east"};
        const float looks[][3] = {{1, 0.35f, -1}, {-1, 0.9f, 1}, {1, -0.4f, 1}};
        int n = 0;
        for (const auto& look : looks) {
            // With the eye at the origin, each row of looks is simply a viewing direction.
            beginView(0, 0, 0, look[0], look[1], look[2], 90.0f, 5000.0f);
            glEnable(GL_TEXTURE_2D);
            const aiMesh* mesh = box->mMeshes[0];
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                // Faces come in pairs, one pair per image, in the order of the names above.
                glBindTexture(GL_TEXTURE_2D, loadTexture(root, std::string("Data/alpine_") + faces[f / 2] + ".tga", true));
                // With GL's default, repeat, filtering at an edge would mix in the opposite edge
                // of the image and draw a seam along the box.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                // One glBegin per triangle, because a texture can't be bound between glBegin and
                // glEnd.
                glBegin(GL_TRIANGLES);
                for (unsigned k = 0; k < 3; ++k) {
                    const unsigned v = mesh->mFaces[f].mIndices[k];
                    // Unlike in drawScene(), v is not flipped: these images were loaded with the
                    // bottom row first, which already matches GL.
                    glTexCoord2f(mesh->mTextureCoords[0][v].x, mesh->mTextureCoords[0][v].y);
                    glVertex3f(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
                }
                glEnd();
            }
            glDisable(GL_TEXTURE_2D);
            save(out / ("sky_" + std::to_string(n++) + ".png"));
        }
    }
    // Outside the block above, so that a box with another number of meshes is released as well.
    if (box != nullptr) aiReleaseImport(box);
    glfwTerminate();
    return 0;
}
