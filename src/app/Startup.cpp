#include "app/Startup.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/GApplication.h"
#include "app/SceneSetup.h"
#include "hud/GTextRenderer.h"
#include "platform/ProcessMemory.h"
#include "render/GScene.h"
#include "shaders/EffectReloader.h"
#include "shaders/GShaderRegistry.h"
#include "sound/GSoundManager.h"

namespace {
constexpr const char* WINDOW_TITLE = "Ostrel Tavrin/Dunsel Winter 2011";
constexpr float START_CAMERA_SPEED = 150.0f;
constexpr const char* EFFECT_FOLDER = "Data/CG";  // effects saved here are recompiled at once
}  // namespace

int initialize(bool fullscreen, StartupPhases* phases) {
    StartupPhases ignored;
    StartupPhases& took = phases != nullptr ? *phases : ignored;
    auto lap = [last = std::chrono::steady_clock::now()](double& phase) mutable {
        const auto now = std::chrono::steady_clock::now();
        phase = std::chrono::duration<double>(now - last).count();
        last = now;
    };
    // The environment is changed only here, before any thread starts: GLFW and
    // the GL driver read it while the window opens beside the sound's start.
    GSoundManager::quietenSoundLogs();
    // The models are read on another core while sound and window start: each
    // file in a child process first, then here on a thread of its own.
    startModelTrials();
    // The sound starts on another thread while the window opens (opening a
    // sound device and reading the music can take a tenth of a second). Its
    // lines and the window's are held and printed after both, the sound's
    // first, so the console reads as when one came after the other.
    std::ostringstream soundWarnings, soundNews, windowNews;
    std::thread soundStart([&soundWarnings, &soundNews, &took] {
        const auto begin = std::chrono::steady_clock::now();
        GSoundManager* sound = GSoundManager::instance();
        sound->loadSounds(SOUND_LIST_FILE, soundWarnings);
        sound->playMusic(soundNews);
        took.sound = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    });
    GApplication& app = GApplication::instance();
    const int opened = app.openWindow(WINDOW_TITLE, fullscreen, windowNews);
    soundStart.join();
    std::cerr << soundWarnings.str() << std::flush;
    std::cout << soundNews.str() << windowNews.str() << std::flush;
    // Nothing below can work without the window and the GL entry points.
    if (opened != 0) return 999;
    lap(took.window);
    GTextRenderer::instance().loadFont();
    if (setUpScene() != 0) return 999;
    // The models' import ran on a thread of its own and left its freed blocks
    // in that thread's arena: handed back here, they do not add to the peak.
    returnFreedMemory();
    lap(took.data);
    if (GShaderRegistry::instance()->loadShaders() != 0) return 999;
    app.effectReloader.start(EFFECT_FOLDER);
    lap(took.effects);

    app.cameraSpeed = START_CAMERA_SPEED;
    std::cout << "Camera speed at " << app.cameraSpeed << "\n" << std::flush;

    GScene& scene = GScene::instance();
    scene.setAnimationStartTimes(app.clockSeconds());
    scene.createRenderTargets();
    lap(took.targets);
    return 0;
}
