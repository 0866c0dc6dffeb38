#pragma once

#include "render/GGrid.h"

class GCamera;
class GMesh;

// A reflecting, refracting, waving surface cut from one mesh of a model; it
// hides that mesh and draws its geometry with the water effect and two images
// of its own.
class GWaterGrid final : public GGrid {
public:
    // imageSize: the side of its reflection and refraction images (the preset's).
    GWaterGrid(GMesh* sourceMesh, int imageSize);
    ~GWaterGrid() override;

    int render(double time, double frameTime, const GMatrix16* view, const GMatrix16* model, int flags) override;
    virtual int createReflectionCamera();
    // A filled triangle grid over the grid's range in the grid's own buffers; no pass uses it.
    virtual int buildSurface();
    // Copies the buffer names from the source mesh again; 2 without a source mesh.
    virtual int refreshBuffers();

    int createWaterTargets(int imageSize);
    // The surface's position plus the centre of its mesh; y is the water level.
    GVec4f getWorldPosition() const;

    unsigned int bumpTexture = 0;
    unsigned int texCoordBuffer = 0;
    unsigned int normalBuffer = 0;
    unsigned int waterFramebuffer = 0;
    unsigned int reflectionTexture = 0;
    unsigned int refractionTexture = 0;
    unsigned int waterDepthTexture = 0;
    // The refraction image's own depth, kept for the water effect: how much
    // water lies between the surface and what is seen through it.
    unsigned int refractionDepthTexture = 0;
    GCamera* reflectionCamera = nullptr;
    GMesh* sourceMesh = nullptr;
    GVec4f center;
    float radius = 0.0f;  // of a sphere about getWorldPosition() that holds the whole surface
    // The count of water passes (GScene::waterFrame) when each image was last
    // drawn; 0 when it holds nothing that may be shown (new targets, or the
    // surface was out of view since).
    unsigned long refractionDrawn = 0;
    unsigned long reflectionDrawn = 0;
    float waveIntensity = 0.0f;
    float waveFrequency = 0.0f;
    float reflectionClipOffset = 0.0f;
    float refractionClipOffset = 0.0f;
    unsigned int targetWidth = 512;
    unsigned int targetHeight = 512;
};
