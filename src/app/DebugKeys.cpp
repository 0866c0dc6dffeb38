/*
 * Ties each key to its texts and to plain functions that read or change the state behind it. A key
 * press goes through debugKeyFor to find the row and pressDebugKey to carry it out; a switch then
 * passes through setDebugSwitch, which also reports the change, while an action is called
 * directly. The state itself lives in the application and the scene, and no copy is kept here, so
 * a row shows changes made elsewhere too.
 */
#include "app/DebugKeys.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <array>
#include <iostream>

#include "app/GApplication.h"
#include "hud/GTextRenderer.h"
#include "render/FrameFlags.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

namespace {

// The two flag words a switch may be a bit of.
int& appFlags() { return GApplication::instance().flags; }
int& sceneFlags() { return GScene::instance().flags; }

// A bit of a flag word as a switch.
template <int& (*word)(), int bit>
bool isSet() {
    // The flag word is looked up through its function at each call, so the table can hold these
    // functions without touching the application or the scene before a key is used.
    return (word() & bit) != 0;
}
// With the word and the bit as template arguments, each instance is an ordinary function taking a
// bool, which is what DebugKey::set can point to. The other bits of the word keep their values.
template <int& (*word)(), int bit>
void setBit(bool on) {
    word() = on ? (word() | bit) : (word() & ~bit);
}

// A bit that switches a feature off, as the switch of the feature: on (and
// ticked on the panel) while the bit is clear.
template <int& (*word)(), int bit>
bool isClear() {
    return !isSet<word, bit>();
}
template <int& (*word)(), int bit>
void clearBit(bool on) {
    setBit<word, bit>(!on);
}

// The flag and the GL's polygon mode change together. The GL call acts on the current context, so
// this must run on the thread that has it.
void setWireframe(bool on) {
    setBit<sceneFlags, SCENE_WIREFRAME>(on);
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}
bool profilerShown() { return GApplication::instance().profiler.visible(); }
void showProfiler(bool on) { GApplication::instance().profiler.setVisible(on); }

bool panelOpen() { return GApplication::instance().panel.isOpen(); }
void openPanel(bool on) { GApplication::instance().panel.setOpen(on); }

void requestRecompilation() { GApplication::instance().flags ^= APP_RECOMPILE_SHADERS; }
void toggleFullscreen() { GApplication::instance().toggleFullscreen(); }
// Only leaves a request: the picture is taken from a finished frame, just before its swap.
void requestScreenshot() { GApplication::instance().screenshotRequested = true; }

// A row with isOn needs set and both messages; a row without it needs act. Raise the array's size
// with each new row: a size larger than the number of rows would leave a zeroed row at the end.
const std::array<DebugKey, 13> KEYS = {{
    {GLFW_KEY_F1, "F1",
     "recompile the five effects of the frame passes (a saved effect file recompiles by itself)",
     "recompile the effects", nullptr, nullptr, nullptr, nullptr, requestRecompilation},
    {GLFW_KEY_F2, "F2", "frames-per-second counter", "fps counter", isSet<appFlags, APP_SHOW_FPS>,
     setBit<appFlags, APP_SHOW_FPS>, "showing fps...", "not showing fps...", nullptr},
    {GLFW_KEY_F3, "F3", "wireframe", "wireframe", isSet<sceneFlags, SCENE_WIREFRAME>, setWireframe,
     "wireframe mode enabled...", "wireframe mode disabled...", nullptr},
    {GLFW_KEY_F4, "F4", "profiler: frame-time graph and GPU time per pass", "profiler", profilerShown, showProfiler,
     "showing profiler...", "not showing profiler...", nullptr},
    {GLFW_KEY_F5, "F5", "anti-aliasing of the final picture off / on", "anti-aliasing",
     isClear<sceneFlags, SCENE_NO_ANTIALIASING>, clearBit<sceneFlags, SCENE_NO_ANTIALIASING>, "anti-aliasing on...",
     "anti-aliasing off...", nullptr},
    {GLFW_KEY_F6, "F6", "skeletons", "skeletons", isSet<sceneFlags, SCENE_DRAW_SKELETONS>,
     setBit<sceneFlags, SCENE_DRAW_SKELETONS>, "rendering skeletons...", "not rendering skeletons...", nullptr},
    {GLFW_KEY_F7, "F7", "bounding spheres", "bounding spheres", isSet<sceneFlags, SCENE_DRAW_BOUNDING_SPHERES>,
     setBit<sceneFlags, SCENE_DRAW_BOUNDING_SPHERES>, "rendering bounding spheres...",
     "not rendering bounding spheres...", nullptr},
    {GLFW_KEY_F8, "F8", "frustum culling off / on", "frustum culling", isClear<sceneFlags, SCENE_NO_CULLING>,
     clearBit<sceneFlags, SCENE_NO_CULLING>, "frustum culling active...", "frustum culling inactive...", nullptr},
    {GLFW_KEY_F9, "F9", "bone hit boxes (shown with the skeletons, F6)", "bone hit boxes",
     isSet<sceneFlags, SCENE_DRAW_HITBOXES>, setBit<sceneFlags, SCENE_DRAW_HITBOXES>, "rendering bone hitboxes...",
     "not rendering bone hitboxes...", nullptr},
    {GLFW_KEY_F10, "F10",
     "magnified textures: magenta where a surface's finest map is magnified beyond two pixels a texel",
     "magnified textures", isSet<sceneFlags, SCENE_SHOW_MAGNIFICATION>, setBit<sceneFlags, SCENE_SHOW_MAGNIFICATION>,
     "showing magnified textures...", "not showing magnified textures...", nullptr},
    {GLFW_KEY_F11, "F11", "fullscreen / window", "fullscreen / window", nullptr, nullptr, nullptr, nullptr,
     toggleFullscreen},
    {GLFW_KEY_F12, "F12", "screenshot into `screenshots/`", "screenshot", nullptr, nullptr, nullptr, nullptr,
     requestScreenshot},
    {GLFW_KEY_TAB, "Tab",
     "control panel: the switches, the preset, the light, the flight, the look "
     "and the passes' times",
     "control panel", panelOpen, openPanel, "showing control panel...", "not showing control panel...", nullptr},
}};

}  // namespace

std::span<const DebugKey> debugKeys() { return KEYS; }

const DebugKey* debugKeyFor(int key) {
    for (const DebugKey& row : KEYS) {
        // The first match wins, so a second row for the same key would never be reached.
        if (row.key == key) return &row;
    }
    return nullptr;
}

void setDebugSwitch(const DebugKey& row, bool on) {
    // An action row has no set function to call, and a switch already in the wanted state must not
    // repeat its message.
    if (!row.isSwitch() || row.isOn() == on) return;
    row.set(on);
    const char* text = on ? row.whenOn : row.whenOff;
    std::cout << text << "\n" << std::flush;
    GTextRenderer::instance().addMessage(text);
}

void pressDebugKey(const DebugKey& row) {
    if (row.isSwitch()) {
        // For example, F8 with SCENE_NO_CULLING clear reads as on, so it is set to off:
        // clearBit(false) sets the bit and the message says culling is inactive.
        setDebugSwitch(row, !row.isOn());
    } else {
        row.act();
    }
}
