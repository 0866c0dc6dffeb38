/*
 * Hides timed screen elements once their time is over and passes drawing on to every element,
 * shown or not.
 */
#include "hud/GHud.h"

int GHud::update(double time, double) {
    for (GScreenElement* element : elements) {
        if (element->displayDuration > 0.0 && time > element->displayStart + element->displayDuration) {
            // A negative duration means no limit, so an expired element is not hidden again on
            // later updates.
            element->displayDuration = -1.0;
            element->shown = false;
            element->displayStart = -1.0;
        }
    }
    return 0;
}

int GHud::render(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) {
    for (GScreenElement* element : elements) element->render(time, dt, view, model, flags);
    return 0;
}

int GHud::renderSprites(double time, double dt, const GMatrix16* view, const GMatrix16* model, int flags) {
    return render(time, dt, view, model, flags);
}
