/*
 * Decides whether a key event goes to the panel or the demo, by remembering which presses the
 * panel took.
 */
#include "app/panel/PanelKeys.h"

#include <GLFW/glfw3.h>

bool PanelKeys::take(int key, int action, bool panelWantsKeys) {
    if (action == GLFW_PRESS && panelWantsKeys) {
        held.insert(key);
        return true;
    }
    if (action == GLFW_RELEASE) {
        if (held.erase(key) == 0) return false;
        released.insert(key);
        return true;
    }
    return holds(key);  // a repeat goes where its press went
}
