#pragma once

#include <span>

// The demo's function keys and the control panel's key, one row each. The key handler, the control panel's
// switches and the keys test read this table, and the README's key table is
// checked against it, so a key is described once.
struct DebugKey {
    int key;             // the GLFW key code
    const char* name;    // as the README's key table names it: "F3"
    const char* action;  // the README's wording
    const char* label;   // its check box or button on the control panel
    // A switch has a state (shown as a check box on the panel) and says on the
    // console and in the message log how it turned; an action has none.
    bool (*isOn)();
    void (*set)(bool on);
    const char* whenOn;
    const char* whenOff;
    void (*act)();  // an action's work

    bool isSwitch() const { return isOn != nullptr; }
};

std::span<const DebugKey> debugKeys();
// The row of a key, or nullptr for a key without one.
const DebugKey* debugKeyFor(int key);
// Turns a switch to `on` and reports it as its key does; a switch already
// there says nothing.
void setDebugSwitch(const DebugKey& row, bool on);
// What the key does: an action acts, a switch turns over.
void pressDebugKey(const DebugKey& row);
