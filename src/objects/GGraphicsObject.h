#pragma once

#include "math/GMatrix16.h"
#include "math/GVec4f.h"

// Base of everything placed in the scene or drawn by the frame passes: a
// rotation (radians about X, Y, Z), a position and an auxiliary vector, and the
// virtual interface the scene updates and draws objects through.
class GGraphicsObject : public GObject {
public:
    virtual int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) = 0;
    virtual int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags);
    virtual int translate(GVec4f delta);
    virtual int moveTo(GVec4f p);
    virtual int setPosition(GVec4f p);
    virtual int setRotation(GVec4f r);
    virtual int copyPositionTo(GVec4f* out);
    virtual int copyRotationTo(GVec4f* out);
    virtual GVec4f getAuxiliary();
    virtual int setAuxiliary(GVec4f v);
    virtual GVec4f getPosition();
    virtual GVec4f getRotation();

protected:
    GGraphicsObject() = default;

public:
    GVec4f rotation;
    GVec4f position;
    GVec4f auxiliary;
};
