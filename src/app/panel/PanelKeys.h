#pragma once

#include <set>

// The keys the control panel holds. While the panel wants the keyboard (a
// field being typed into), a key pressed is the panel's until it
// is released: the demo neither acts on the press (Return saving a viewpoint,
// Escape ending the demo) nor sees the key held afterwards.
class PanelKeys {
public:
    // A key event (GLFW's press, repeat or release); true when it is the
    // panel's and the demo must not see it.
    bool take(int key, int action, bool panelWantsKeys);
    // Whether the demo must take key as not held: down, or let go of since
    // the last polls (the window's sticky keys report one press after the
    // release).
    bool holds(int key) const { return held.count(key) != 0 || released.count(key) != 0; }
    // The frame's polls are done: the keys let go of are the demo's again.
    void polled() { released.clear(); }

private:
    std::set<int> held, released;
};
