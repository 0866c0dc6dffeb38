// Frame time of the demo's full frame at 1280 x 1024, the time of each pass
// (GL timer queries), and the floor: every target bound and cleared and the
// post-processing run, with no scene drawn. Run from the build folder on a
// display (bench/run.sh starts a private Xvfb).
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/GApplication.h"
#include "app/Startup.h"
#include "models/GModelInstance.h"
#include "objects/GCamera.h"
#include "objects/GLightSource.h"
#include "render/GScene.h"
#include "render/GWaterGrid.h"
#include "render/SceneFlags.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// GPU milliseconds of one piece of work (glFinish makes the software renderer's time count).
double gpuMilliseconds(const std::function<void()>& work) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_TIME_ELAPSED, query);
    work();
    glEndQuery(GL_TIME_ELAPSED);
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &nanoseconds);
    glDeleteQueries(1, &query);
    return static_cast<double>(nanoseconds) / 1e6;
}

double wallMilliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::ostringstream silence;
    std::streambuf* console = std::cout.rdbuf(silence.rdbuf());  // start-up messages are not figures
    const int started = initialize(false);
    std::cout.rdbuf(console);
    if (started != 0) return 1;
    GApplication& app = GApplication::instance();
    GScene& scene = GScene::instance();
    scene.flags = SCENE_DRAW_SKYBOX | SCENE_DRAW_GRIDS;
    scene.currentViewpoint = 19;  // a wide view of the castle
    scene.followPath(0.0);
    const int frames = 8;
    double time = 1.0;

    auto scenePasses = [&](std::map<std::string, std::vector<double>>& table) {
        table["full frame (wall)"].push_back(wallMilliseconds([&] { scene.render(app.flags, time, 0.02); }));
        GCamera* light = scene.lights.front()->camera;
        table["1 shadow map 8192 x 8192"].push_back(gpuMilliseconds([&] {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.shadowFramebuffer);
            glViewport(0, 0, static_cast<GLsizei>(scene.shadowWidth), static_cast<GLsizei>(scene.shadowHeight));
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            GCamera* saved = scene.getCurrentCamera();
            scene.setCurrentCamera(light);
            glEnable(GL_POLYGON_OFFSET_FILL);
            scene.renderObjects(app.flags | 0x4, time, 0.02);
            glDisable(GL_POLYGON_OFFSET_FILL);
            scene.setCurrentCamera(saved);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }));
        for (GGrid* grid : scene.grids) {
            auto* water = dynamic_cast<GWaterGrid*>(grid);
            table["2 refraction (per surface)"].push_back(
                gpuMilliseconds([&] { scene.refractionPass(water, app.flags, time, 0.02); }));
            table["3 reflection (per surface)"].push_back(
                gpuMilliseconds([&] { scene.reflectionPass(water, app.flags, time, 0.02); }));
        }
        table["4 scene image 1280 x 1024"].push_back(gpuMilliseconds([&] {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.sceneFramebuffer);
            glViewport(0, 0, app.width, app.height);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            scene.renderObjects(app.flags, time, 0.02);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }));
        table["5 blur 512 x 512"].push_back(gpuMilliseconds([&] {
            glBindFramebuffer(GL_FRAMEBUFFER, scene.blurFramebuffer);
            glViewport(0, 0, 512, 512);
            glDrawBuffer(GL_COLOR_ATTACHMENT0);
            glClear(GL_COLOR_BUFFER_BIT);
            scene.blur(scene.sceneColorTexture);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }));
        table["6 bloom 1280 x 1024"].push_back(gpuMilliseconds([&] {
            glViewport(0, 0, app.width, app.height);
            scene.bloom(scene.sceneColorTexture, scene.blurTextureA);
        }));
        time += 0.02;
    };

    std::map<std::string, std::vector<double>> full, floor;
    for (int f = 0; f < frames; ++f) scenePasses(full);
    // The floor: the same passes with nothing in the scene and no sky.
    const std::vector<GModelInstance*> instances = scene.instances;
    scene.instances.clear();
    scene.flags = 0;
    for (int f = 0; f < frames; ++f) scenePasses(floor);
    scene.instances = instances;

    std::printf("%-30s %12s %12s\n", "pass (median ms, 8 frames)", "demo scene", "floor");
    for (const auto& [name, values] : full) {
        std::printf("%-30s %12.1f %12.1f\n", name.c_str(), median(values), median(floor[name]));
    }
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    app.closeWindow();
    return 0;
}
