#pragma once

#include <vector>

#include "objects/GGraphicsObject.h"

// Something shown on the HUD for a while.
class GScreenElement : public GGraphicsObject {
public:
    double displayDuration = 0.0;  // seconds; 0 or less: no time limit
    double displayStart = 0.0;
    bool shown = true;
};

// The screen elements drawn over the frame; timed ones hide when their time is over.
class GHud final : public GGraphicsObject {
public:
    int update(double time, double dt) override;
    int render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;
    int renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) override;

    std::vector<GScreenElement*> elements;
};
