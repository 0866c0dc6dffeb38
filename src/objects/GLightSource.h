#pragma once

#include "math/GRGBAColor.h"
#include "objects/GCamera.h"

// A point light with a colour and a camera of its own for the shadow pass.
class GLightSource : public GGraphicsObject {
public:
    GLightSource() = default;
    ~GLightSource();

    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    virtual int createCamera();

    GRGBAColor color{0, 0, 0, 1};
    GCamera* camera = nullptr;
};
