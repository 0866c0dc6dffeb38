#pragma once

#include <iosfwd>
#include <array>
#include <map>
#include <string>

#include "app/panel/PanelKeys.h"
#include "app/panel/PassTimeHistory.h"

struct GLFWwindow;
class FrameDriver;

// The control panel over the demo (Tab): every switch of the key table, the
// preset, the light's orbit, the flight, the look's parameters and the
// passes' times. Closed, it costs nothing: the GUI is made at its first
// opening, and a closed panel neither records nor draws.
class ControlPanel {
public:
    ControlPanel() = default;
    ControlPanel(const ControlPanel&) = delete;
    ControlPanel& operator=(const ControlPanel&) = delete;

    bool isOpen() const { return open; }
    // Opens or closes it: open, the cursor shows and works the panel; closed,
    // the mouse looks around again.
    void setOpen(bool on);
    // True once after the panel closed: the cursor's jump back is not a look.
    bool takeMouseBack();
    // Whether a key event is the panel's (it wants the keyboard: a field
    // being typed into), which the demo then ignores; and whether
    // a key the demo polls is the panel's while it stays down.
    bool takesKey(int key, int action);
    bool holdsKey(int key) const { return keys.holds(key); }
    // Called once a frame, after the frame's polls and before the events.
    void keysPolled() { keys.polled(); }

    // The window it draws in (set when the window opens).
    void attach(GLFWwindow* window) { glfwWindow = window; }
    // Carries out between frames what the last drawn panel asked for (another
    // preset, a jump along the flight): before the frame's update.
    void applyRequests(double time);
    // The frame's times into the graphs, then the panel over the picture.
    // cpuMs: the frame's work on the CPU so far.
    void draw(double time, double cpuMs, int width, int height);
    // Releases the GUI before the window goes.
    void shutdown();

    // The flight it steers; none before the frames start.
    FrameDriver* flight = nullptr;
    // When set, each control's place on the window is printed here as it
    // first shows or moves ("panel control "low" at 120 64"): the end-to-end
    // tests click there.
    std::ostream* trace = nullptr;

private:
    void start();
    void switches();
    void preset();
    void light(double time);
    void flightControls();
    void look();
    void times(int width, int height);
    void traceItem(const char* label);
    // With --trace: where the panel's window is and how large, when that changes.
    void traceWindow();

    GLFWwindow* glfwWindow = nullptr;
    bool open = false;
    bool started = false;
    bool mouseComesBack = false;
    std::string requestedPreset;
    int requestedViewpoint = -1;
    int chosenViewpoint = -1;  // the jump's viewpoint; the current one at the first opening
    PanelKeys keys;
    PassTimeHistory history;
    std::map<std::string, std::pair<int, int>> tracedPlaces;
    std::array<int, 4> tracedWindow{};  // the panel's place and size, as last traced
};
