/*
 * Builds an ImGui window over which the user changes the running demo and reads its pass times.
 * draw() sets ImGui up on its first call, then runs one method per section between Begin and End,
 * and each section reads its values afresh from the scene, the flight or the debug key table, so
 * the panel follows changes made elsewhere. Most controls act at once; a new preset and a
 * viewpoint jump are only noted while drawing and wait for applyRequests(). Drawing and shutdown()
 * make GL calls, so both need the window's context current.
 */
#include "app/panel/ControlPanel.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string>

#include "app/ClipboardRelease.h"
#include "app/DebugKeys.h"
#include "app/DemoFolders.h"
#include "app/FrameDriver.h"
#include "app/GApplication.h"
#include "app/panel/LookFile.h"
#include "app/panel/PresetSwitch.h"
#include "hud/GTextRenderer.h"
#include "objects/GCamera.h"
#include "render/GScene.h"
#include "render/GViewpoint.h"

namespace {

// Each name is the button's label, is compared with the scene's quality name and is handed to
// switchPreset, so the spelling has to agree in all three.
const char* const PRESETS[] = {"low", "medium", "high"};

// The format must take exactly one double. Text beyond 63 characters is cut off; formatted("%.2f",
// 1.5) gives "1.50".
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A line for the console and the message log alike.
void tell(const std::string& text, bool failed = false) {
    (failed ? std::cerr : std::cout) << text << std::endl;
    GTextRenderer::instance().addMessage(text);
}

}  // namespace

// A call that changes nothing returns early, so only a real closing sets mouseComesBack. Without a
// window the open state still changes; only the cursor call is skipped.
void ControlPanel::setOpen(bool on) {
    if (on == open) return;
    open = on;
    if (!open) mouseComesBack = true;
    if (glfwWindow != nullptr) glfwSetInputMode(glfwWindow, GLFW_CURSOR, open ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_DISABLED);
    GApplication::instance().passTimer.setWanted(GpuPassTimer::PANEL, open);
}

// Reading the flag clears it, so a closing is reported once, to the first caller that asks.
bool ControlPanel::takeMouseBack() {
    const bool was = mouseComesBack;
    mouseComesBack = false;
    return was;
}

// The order of the conditions matters: GetIO needs the ImGui context, which does not exist until
// start() has run.
bool ControlPanel::takesKey(int key, int action) {
    // A field being typed into holds the keyboard; a control the mouse just
    // clicked does not (ImGui still counts it active for a frame, and the
    // next key, Tab closing the panel, is the demo's).
    return keys.take(key, action, open && started && ImGui::GetIO().WantTextInput);
}

// Runs from the first draw(). The context has to exist before the style and both backends are
// touched.
void ControlPanel::start() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the panel's place is not written into the data folder
    ImGui::StyleColorsDark();
    ImGui::GetStyle().Alpha = 0.92f;
    // Its callbacks pass every event on to the demo's own, installed before.
    ImGui_ImplGlfw_InitForOpenGL(glfwWindow, true);
    // The version line is put at the head of the backend's own shaders; GLSL 1.30 belongs to
    // OpenGL 3.0.
    ImGui_ImplOpenGL3_Init("#version 130");
    started = true;
}

// Takes things down in the reverse order of start(): the backends keep their state in the ImGui
// context, so it goes last. A second call does nothing, and a later draw() would start afresh.
void ControlPanel::shutdown() {
    if (!started) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    started = false;
}

// Carries out what was clicked in an earlier draw(), so that neither the quality settings nor the
// flight's place changes halfway through building a panel that is showing them.
void ControlPanel::applyRequests(double time) {
    if (!requestedPreset.empty()) {
        switchPreset(requestedPreset, time);
        requestedPreset.clear();
    }
    // Viewpoint 0 is a valid target, so -1 stands for no request. The request is dropped even when
    // there is no flight or jumpTo refuses; it is not tried again.
    if (requestedViewpoint >= 0) {
        if (flight != nullptr && flight->jumpTo(requestedViewpoint)) {
            tell("flight from viewpoint " + std::to_string(requestedViewpoint));
        }
        requestedViewpoint = -1;
    }
}

// Must be called between Begin and End, since ImGui reports the place of the window being built.
void ControlPanel::traceWindow() {
    if (trace == nullptr) return;
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const std::array<int, 4> window{static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(size.x),
                                    static_cast<int>(size.y)};
    // Only a move or a new size is written; otherwise the trace would gain a line every frame.
    if (window == tracedWindow) return;
    tracedWindow = window;
    *trace << "panel window at " << window[0] << " " << window[1] << " size " << window[2] << " " << window[3] << "\n"
           << std::flush;
}

// Has to follow its control directly, because ImGui reports the rectangle of the last item
// submitted. The label is the name used in the trace and may differ from the text on the control.
void ControlPanel::traceItem(const char* label) {
    if (trace == nullptr) return;
    const ImVec2 low = ImGui::GetItemRectMin(), high = ImGui::GetItemRectMax();
    // The middle of the check box or button itself: a label to its right is
    // part of the item, but only the box or the text's start is sure to be clicked.
    const int x = static_cast<int>(low.x + std::min(high.x - low.x, high.y - low.y) / 2);
    // An item from (20, 100) to (220, 120) is 200 wide and 20 high, so the point is half the
    // smaller side in from the left: x = 20 + 10 = 30, y = 110.
    const int y = static_cast<int>((low.y + high.y) / 2);
    // The last place is kept per label. Two controls traced under one label would overwrite each
    // other's place and write lines every frame.
    auto& place = tracedPlaces[label];
    if (place == std::pair{x, y}) return;
    place = {x, y};
    *trace << "panel control \"" << label << "\" at " << x << " " << y << "\n" << std::flush;
}

void ControlPanel::draw(double time, double cpuMs, int width, int height) {
    if (glfwWindow == nullptr) return;
    if (!started) start();
    GpuPassTimer& timer = GApplication::instance().passTimer;
    timer.poll();
    history.add(timer.latest().frame, timer.latest().ms, cpuMs);

    // Both backends go before ImGui::NewFrame, which needs the display size and input the GLFW one
    // supplies.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    // The place is applied once per run, so a dragged panel stays where it was put. With the size
    // limit below it leaves a margin of 10 on each side: a 640 x 480 window allows at most 620 x
    // 460.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    // Within the window at any size from 640 x 480 (it scrolls when taller), and
    // opaque: no HUD or log line shows through it.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(static_cast<float>(width) - 20.0f,
                                                             static_cast<float>(height) - 20.0f));
    ImGui::SetNextWindowBgAlpha(1.0f);
    ImGui::Begin("moatlight (Tab closes)", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
    traceWindow();
    switches();
    preset();
    light(time);
    flightControls();
    look();
    times(width, height);
    // End has to match Begin even when the window is collapsed, which is why Begin's result is not
    // tested.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void ControlPanel::switches() {
    if (!ImGui::CollapsingHeader("Switches", ImGuiTreeNodeFlags_DefaultOpen)) return;
    int shown = 0;
    for (const DebugKey& row : debugKeys()) {
        if (row.key == GLFW_KEY_TAB || !row.isSwitch()) continue;  // the panel's own key closes it
        const std::string label = std::string(row.label) + " (" + row.name + ")";
        // Lays the switches out in two columns: number 0 starts a line, 1 joins it at x = 230, 2
        // starts the next. Skipped rows are not counted and so leave no gap.
        if (shown++ % 2 == 1) ImGui::SameLine(230);
        // The check box edits a copy; the change itself goes through setDebugSwitch, and the next
        // frame shows what isOn() then says.
        bool on = row.isOn();
        if (ImGui::Checkbox(label.c_str(), &on)) setDebugSwitch(row, on);
        traceItem(row.name);
    }
    for (const DebugKey& row : debugKeys()) {
        if (row.isSwitch()) continue;
        const std::string label = std::string(row.label) + " (" + row.name + ")";
        if (ImGui::Button(label.c_str())) pressDebugKey(row);
        traceItem(row.name);
        ImGui::SameLine();
    }
    // Ends the row left open by the last SameLine, or the next header would be drawn beside the
    // last button.
    ImGui::NewLine();
}

void ControlPanel::preset() {
    if (!ImGui::CollapsingHeader("Preset", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const std::string& current = GScene::instance().quality.name;
    for (const char* name : PRESETS) {
        // RadioButton also returns true for a click on the preset already chosen, hence the second
        // test. The mark moves only once the scene's quality name has changed.
        if (ImGui::RadioButton(name, current == name) && current != name) requestedPreset = name;
        traceItem(name);
        ImGui::SameLine();
    }
    ImGui::NewLine();
}

void ControlPanel::light(double time) {
    if (!ImGui::CollapsingHeader("Light", ImGuiTreeNodeFlags_DefaultOpen)) return;
    LightOrbit& orbit = GScene::instance().lightOrbit;
    const double turn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of its input, so a turn is added and the remainder taken again: -90
    // degrees becomes 270, and 450 becomes 90.
    const auto degrees = [&] {
        return formatted("%.4f", std::fmod(std::fmod(orbit.angleAt(time), turn) + turn, turn) * 180.0 / std::numbers::pi);
    };
    bool paused = orbit.isPaused();
    if (ImGui::Checkbox("pause the orbit", &paused)) {
        tell((paused ? "light orbit paused at " : "light orbit goes on from ") + degrees() + " degrees");
        orbit.setPaused(paused, time);
    }
    traceItem("pause the orbit");
    float speed = static_cast<float>(orbit.radiansPerSecond());
    if (ImGui::SliderFloat("orbit speed (rad/s)", &speed, -0.5f, 0.5f, "%.3f", ImGuiSliderFlags_AlwaysClamp) &&
        std::isfinite(speed)) {
        orbit.setSpeed(speed, time);
    }
    // Reported once when the slider is let go, not at every step of a drag. The test refers to the
    // last item, so no other control may come between it and the slider.
    if (ImGui::IsItemDeactivatedAfterEdit()) tell("light orbit at " + formatted("%.3f", speed) + " rad/s");
    // SliderAngle takes radians and shows degrees, so the angle is first brought into one turn to
    // fit its 0 to 360 range.
    float angle = static_cast<float>(std::fmod(std::fmod(orbit.angleAt(time), turn) + turn, turn));
    // A typed value is clamped as a dragged one is (a clamp keeps NaN: refused).
    if (ImGui::SliderAngle("angle", &angle, 0.0f, 360.0f, "%.0f deg", ImGuiSliderFlags_AlwaysClamp) &&
        std::isfinite(angle)) {
        orbit.setAngle(angle, time);
    }
    if (ImGui::IsItemDeactivatedAfterEdit()) tell("light at " + degrees() + " degrees");
    traceItem("angle");
    if (ImGui::Button("as the demo was made")) orbit.asMade();
}

void ControlPanel::flightControls() {
    if (!ImGui::CollapsingHeader("Flight", ImGuiTreeNodeFlags_DefaultOpen)) return;
    GScene& scene = GScene::instance();
    if (flight != nullptr) {
        const auto where = [&] {
            return "viewpoint " + std::to_string(scene.currentViewpoint) + ", " +
                   formatted("%.4f", scene.pathPosition * 100.0) + "% of the way";
        };
        // The check box writes straight into the flight, so the message already sees the new
        // state; the light's pause above works on a copy instead.
        if (ImGui::Checkbox("pause", &flight->flightPaused)) {
            tell((flight->flightPaused ? "flight paused at " : "flight goes on from ") + where());
        }
        traceItem("pause");
        ImGui::SameLine();
        if (ImGui::Button("step a frame")) {
            flight->stepFlight = true;
            tell("flight steps a frame from " + where());
        }
        traceItem("step a frame");
        ImGui::SameLine();
        float pace = static_cast<float>(flight->flightPace);
        ImGui::SetNextItemWidth(120);
        if (ImGui::SliderFloat("pace", &pace, 0.0f, 4.0f, "x %.2f", ImGuiSliderFlags_AlwaysClamp) && std::isfinite(pace)) {
            flight->flightPace = pace;
        }
        if (ImGui::IsItemDeactivatedAfterEdit()) tell("flight at " + formatted("%.2f", pace) + " times its pace");
        const int last = FrameDriver::lastJumpViewpoint();
        // Negative means nothing chosen yet. After that the choice stays put while the flight
        // moves on.
        if (chosenViewpoint < 0) chosenViewpoint = static_cast<int>(scene.currentViewpoint);  // at the first opening
        if (last >= 0) {
            ImGui::SetNextItemWidth(200);
            ImGui::SliderInt("viewpoint", &chosenViewpoint, 0, last, "%d", ImGuiSliderFlags_AlwaysClamp);
            ImGui::SameLine();
            if (ImGui::Button("jump")) requestedViewpoint = chosenViewpoint;
            traceItem("jump");
        }
        if (flight->pathActive) {
            ImGui::Text("flying from viewpoint %u, %.0f%% of the way to the next", scene.currentViewpoint,
                        scene.pathPosition * 100.0);
        } else {
            ImGui::TextUnformatted("the flight has ended: the keys and the mouse steer");
        }
    }
    if (GCamera* camera = scene.getCurrentCamera()) {
        const GVec4f p = camera->getPosition(), r = camera->getRotation();
        ImGui::Text("camera at %.1f %.1f %.1f turned %.3f %.3f %.3f", p.x, p.y, p.z, r.x, r.y, r.z);
        if (ImGui::Button("copy as a camera.dat line")) {
            std::string line = formatViewpointLine(p, r);
            // GLFW copies the string before returning, so the line may be shortened afterwards for
            // the message.
            glfwSetClipboardString(glfwWindow, line.c_str());
            rememberClipboardOwner();
            line.pop_back();  // its newline
            tell("copied: " + line);
        }
        traceItem("copy");
    }
}

void ControlPanel::look() {
    if (!ImGui::CollapsingHeader("Look", ImGuiTreeNodeFlags_DefaultOpen)) return;
    LookSettings& settings = GScene::instance().look;
    for (const LookParameter& parameter : lookParameters()) {
        float& value = settings.*parameter.field;
        // The slider writes into the live settings before it returns, so a typed NaN is already in
        // place when it is tested; the old value is put back.
        const float before = value;
        if (ImGui::SliderFloat(parameter.label, &value, parameter.lowest, parameter.highest, "%.2f",
                               ImGuiSliderFlags_AlwaysClamp) &&
            !std::isfinite(value)) {
            value = before;
        }
    }
    if (ImGui::Button("reset")) settings = LookSettings{};
    traceItem("reset");
    ImGui::SameLine();
    const DemoFolders& folders = runningFolders();
    const bool nowhere = folders.lookSettings.empty();
    const std::string shown = nowhere ? LOOK_SETTINGS_FILE : folders.shown(folders.lookSettings);
    const std::string save = "save to " + std::string(LOOK_SETTINGS_FILE);
    if (ImGui::Button(save.c_str())) {
        // Holds the reason for the case without a folder, where writeLookFile is not called at
        // all.
        std::string why = NO_USER_FOLDER;
        if (!nowhere && writeLookFile(folders.lookSettings, settings, why)) {
            tell("Saved the look to " + shown);
        } else {
            tell("Could not save the look to " + shown + " (" + why + ")", true);
        }
    }
    traceItem("save");
}

void ControlPanel::times(int width, int height) {
    if (!ImGui::CollapsingHeader("Times", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const GScene& scene = GScene::instance();
    const QualitySettings& quality = scene.quality;
    // Kept at 1 or more so the sizes below never divide by zero. A divisor of 2 shows a 1920 x
    // 1080 window as a 960 x 540 scene image.
    const int divisor = std::max(1, quality.sceneImageDivisor);
    ImGui::Text("preset %s, window %d x %d, scene image %d x %d", quality.name.c_str(), width, height, width / divisor,
                height / divisor);
    if (!GApplication::instance().passTimer.supported()) {
        ImGui::TextDisabled("this GL has no timer queries: no GPU times");
    }
    std::array<float, PassTimeHistory::FRAMES> values{};
    for (int row = 0; row < PassTimeHistory::ROWS; ++row) {
        // The CPU row has a name of its own, and the choice below keeps its number from being used
        // as an index into FRAME_PASSES.
        const bool cpu = row == PassTimeHistory::CPU;
        history.values(row, values);
        // The CPU's part: the update and the frame's GL calls until the panel
        // (on a software GL that includes the drawing itself).
        const std::string name = cpu ? "CPU (update, submit)" : std::string(FRAME_PASSES[row].name) + " (GPU)";
        char overlay[48];
        std::snprintf(overlay, sizeof overlay, "%.2f ms", static_cast<double>(history.latest(row)));
        // FLT_MAX lets ImGui take the top of the scale from the data, so each graph is scaled to
        // its own peak: compare rows by their printed times, not by height.
        ImGui::PlotLines(name.c_str(), values.data(), PassTimeHistory::FRAMES, 0, overlay, 0.0f, FLT_MAX,
                         ImVec2(300, 30));
    }
}
