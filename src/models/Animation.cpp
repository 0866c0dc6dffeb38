/*
 * Linear search for an animation by name; a state without a list gives -1 too.
 */
#include "models/Animation.h"

int findAnimation(const GAnimationState& state, const std::string& name) {
    if (state.animations == nullptr) return -1;
    for (size_t i = 0; i < state.animations->size(); ++i) {
        if (name == (*state.animations)[i].name) return static_cast<int>(i);
    }
    return -1;
}
