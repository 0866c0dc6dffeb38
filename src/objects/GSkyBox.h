#pragma once

#include <cstddef>
#include <string>

#include "objects/GGraphicsObject.h"

class GAnimatedMesh;

constexpr std::size_t SKY_FACE_FILE_SIZE = 50;

// Six images of a distant landscape on a cube that turns with the view but
// never moves with the camera.
class GSkyBox final : public GGraphicsObject {
public:
    // Face files in slot order: up, down, south, west, north, east.
    // largestFace: the faces' side is halved until it is at most this (the
    // preset's); 0 keeps them whole.
    GSkyBox(const std::string (&faceFiles)[6], int largestFace, const std::string& meshFile = "Data/skybox.obj");
    ~GSkyBox() override;
    // Deletes its cube's GL buffers (the GL must be current): before a sky box
    // replaced while the demo runs is destroyed.
    void releaseBuffers();

    // `view` is the camera's rotation-only matrix.
    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;

    unsigned int textures[6] = {};
    char faceFiles[6][SKY_FACE_FILE_SIZE] = {};
    GAnimatedMesh* mesh = nullptr;
};

// The sky box of the demo, from its alpine images.
GSkyBox* createDemoSkyBox(int largestFace);
