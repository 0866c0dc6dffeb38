#pragma once

#include <vector>

#include "fx/EffectDescription.h"

namespace fx {

// The GL values a pass replaced, so that resetting the pass puts them back.
class SavedRenderStates {
public:
    // Records the current value of every state in `states`, then applies them.
    void apply(const std::vector<RenderStateAssignment>& states);
    // Puts back what apply replaced, most recent first.
    void restore();

private:
    std::vector<RenderStateAssignment> saved;
};

}  // namespace fx
