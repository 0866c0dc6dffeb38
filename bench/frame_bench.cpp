// Where the time of a frame goes, at 1280 x 1024 from a wide view of the castle.
//
// Per pass: its time (wall clock, the GL finished before and after), its vertex part (the same pass with a
// 1 x 1 scissor box, so that the rasteriser drops almost every fragment; the
// rest of the pass time is fragment work), triangles (primitives generated),
// fragments shaded (fragment-program invocations, overdraw included) and draw
// calls. Then what each shading feature of the scene image costs, the whole
// frame, and the floor: the same passes with nothing in the scene and no sky.
// Then the same passes at the low quality preset. The last two lines are the
// frame / floor ratio and the low preset's frame against the same floor.
//
// Run from the build folder on a display (bench/run.sh starts a private Xvfb).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GApplication.h"
#include "app/Startup.h"
#include "models/GModelInstance.h"
#include "objects/GTextureCache.h"
#include "render/FramePassTable.h"
#include "render/GScene.h"
#include "render/SceneFlags.h"

// Draw calls are counted by standing in for the GL's own entry points: the
// engine, linked into this program, calls these, and they forward to the GL.
namespace {
long drawCalls = 0;
template <typename F>
F nextSymbol(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    static auto real = nextSymbol<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    ++drawCalls;
    real(mode, count, type, indices);
}
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static auto real = nextSymbol<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    ++drawCalls;
    real(mode, first, count);
}
void glBegin(GLenum mode) {
    static auto real = nextSymbol<void (*)(GLenum)>("glBegin");
    ++drawCalls;
    real(mode);
}
}

namespace {

constexpr int FRAMES = 5;

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double gpuMs = 0;
    double triangles = 0;
    double fragments = 0;
    double draws = 0;
};

double wallMilliseconds(const std::function<void()>& work) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    work();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One piece of work, timed with the GL finished before and after (a software
// renderer's timer queries only see part of its work), with a primitive count
// and a fragment count.
Figures measure(const std::function<void()>& work) {
    const bool statistics = GLEW_ARB_pipeline_statistics_query;
    GLuint queries[2] = {0, 0};
    glGenQueries(2, queries);
    glBeginQuery(GL_PRIMITIVES_GENERATED, queries[0]);
    glBeginQuery(statistics ? GL_FRAGMENT_SHADER_INVOCATIONS_ARB : GL_SAMPLES_PASSED, queries[1]);
    const long drawsBefore = drawCalls;
    const double ms = wallMilliseconds(work);
    glEndQuery(statistics ? GL_FRAGMENT_SHADER_INVOCATIONS_ARB : GL_SAMPLES_PASSED);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint64 values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &values[i]);
    glDeleteQueries(2, queries);
    return {ms, static_cast<double>(values[0]), static_cast<double>(values[1]),
            static_cast<double>(drawCalls - drawsBefore)};
}

// The same work with a 1 x 1 scissor box: what is left is vertex work and set-up.
double vertexMilliseconds(const std::function<void()>& work) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    const double ms = measure(work).gpuMs;
    glDisable(GL_SCISSOR_TEST);
    return ms;
}

struct Pass {
    const char* name;
    std::function<void()> run;
};

struct PassRow {
    std::vector<double> gpu, vertex, triangles, fragments, draws;
};

std::vector<PassRow> measurePasses(const std::vector<Pass>& passes) {
    std::vector<PassRow> rows(passes.size());
    for (int f = 0; f < FRAMES; ++f) {
        for (size_t i = 0; i < passes.size(); ++i) {
            const Figures all = measure(passes[i].run);
            rows[i].gpu.push_back(all.gpuMs);
            rows[i].triangles.push_back(all.triangles);
            rows[i].fragments.push_back(all.fragments);
            rows[i].draws.push_back(all.draws);
            rows[i].vertex.push_back(vertexMilliseconds(passes[i].run));
        }
    }
    return rows;
}

double medianFrame(const std::function<void()>& frame) {
    std::vector<double> times;
    for (int f = 0; f < FRAMES; ++f) times.push_back(wallMilliseconds(frame));
    return median(times);
}

// Scene-image time with one shading feature taken away, against the time with all.
void featureCosts(GScene& scene, const std::function<void()>& sceneImage) {
    const double all = median({measure(sceneImage).gpuMs, measure(sceneImage).gpuMs, measure(sceneImage).gpuMs});
    auto without = [&](const char* name, const std::function<void()>& off, const std::function<void()>& on) {
        off();
        const double t = median({measure(sceneImage).gpuMs, measure(sceneImage).gpuMs, measure(sceneImage).gpuMs});
        on();
        std::printf("  %-44s %8.1f ms\n", name, all - t);
    };
    std::printf("scene image %.1f ms; what each feature costs in it:\n", all);
    // Every point maps outside the shadow map, where the lookup returns before sampling.
    const GMatrix16 shadowMatrix = scene.shadowMatrix;
    GMatrix16 outside;
    outside.m[3] = -10.0f;
    outside.m[15] = 1.0f;
    without("shadow lookups (4 filtered taps)", [&] { scene.shadowMatrix = outside; },
            [&] { scene.shadowMatrix = shadowMatrix; });
    std::vector<std::vector<int>> bumpMaps;
    without("bump mapping (3 height-map taps)",
            [&] {
                for (GModelInstance* instance : scene.instances) {
                    bumpMaps.emplace_back();
                    for (auto& info : instance->meshDrawInfo) {
                        bumpMaps.back().push_back(info.bumpMap);
                        info.bumpMap = -1;
                    }
                }
            },
            [&] {
                for (size_t i = 0; i < scene.instances.size(); ++i) {
                    auto& infos = scene.instances[i]->meshDrawInfo;
                    for (size_t k = 0; k < infos.size(); ++k) infos[k].bumpMap = bumpMaps[i][k];
                }
            });
    std::vector<unsigned int> textures;
    for (const auto& [file, name] : GTextureCache::instance()->textures) textures.push_back(name);
    auto setAnisotropy = [&](float level) {
        for (unsigned int t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    };
    float anisotropy = 1.0f;
    if (!textures.empty()) {
        glBindTexture(GL_TEXTURE_2D, textures.front());
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    char label[64];
    std::snprintf(label, sizeof label, "anisotropic filtering (%.0fx, against 1x)", anisotropy);
    without(label, [&] { setAnisotropy(1.0f); }, [&] { setAnisotropy(anisotropy); });
    without("sky box", [&] { scene.flags &= ~SCENE_DRAW_SKYBOX; }, [&] { scene.flags |= SCENE_DRAW_SKYBOX; });
    without("water surfaces (waves, Fresnel, glint)", [&] { scene.flags &= ~SCENE_DRAW_GRIDS; },
            [&] { scene.flags |= SCENE_DRAW_GRIDS; });
}

// The final pass with and without its anti-aliasing filter.
void antialiasingCost(GScene& scene, const std::function<void()>& finalPass) {
    auto timed = [&] { return median({measure(finalPass).gpuMs, measure(finalPass).gpuMs, measure(finalPass).gpuMs}); };
    const double with = timed();
    scene.flags |= SCENE_NO_ANTIALIASING;
    const double without = timed();
    scene.flags &= ~SCENE_NO_ANTIALIASING;
    std::printf("final pass %.1f ms with anti-aliasing, %.1f ms without: the filter costs %.1f ms\n", with, without,
                with - without);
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
    scene.currentViewpoint = 19;  // a wide view of the castle, moat and pool
    scene.followPath(0.0);
    double time = 1.0;
    const double dt = 0.02;

    // The frame once, so that the shadow matrix and water images are in place.
    scene.render(app.flags, time, dt);
    // A row per pass the scene draws, from the frame's pass table.
    std::vector<Pass> passes;
    size_t scenePass = 0, finalPass = 0;
    for (int p = 0; p < PASS_COUNT; ++p) {
        const FramePass& pass = FRAME_PASSES[p];
        if (pass.draw == nullptr) continue;
        if (p == passIndex("scene")) scenePass = passes.size();
        if (p == FINAL_PASS) finalPass = passes.size();
        passes.push_back({pass.what, [&, draw = pass.draw] {
                              FrameStatistics statistics;
                              (scene.*draw)(FrameContext{app.flags, time, dt}, statistics);
                          }});
    }
    const auto frame = [&] {
        scene.render(app.flags, time, dt);
        time += dt;
    };

    const std::vector<PassRow> rows = measurePasses(passes);
    const double frameMs = medianFrame(frame);
    featureCosts(scene, passes[scenePass].run);
    antialiasingCost(scene, passes[finalPass].run);

    // The floor: the same passes with nothing in the scene and no sky.
    const std::vector<GModelInstance*> instances = scene.instances;
    scene.instances.clear();
    const int sceneFlags = scene.flags;
    scene.flags = 0;
    const std::vector<PassRow> floorRows = measurePasses(passes);
    const double floorMs = medianFrame(frame);
    scene.instances = instances;
    scene.flags = sceneFlags;

    // The low preset's frame in the same run, against the floor above.
    const QualitySettings high = scene.quality;
    QualitySettings::byName("low", scene.quality);
    scene.recreateRenderTargets();
    if (!scene.quality.antiAliasing) scene.flags |= SCENE_NO_ANTIALIASING;  // as the demo starts it
    scene.render(app.flags, time, dt);  // its effects' variants compiled before timing
    const std::vector<PassRow> lowRows = measurePasses(passes);
    const double lowMs = medianFrame(frame);
    scene.flags = sceneFlags;
    scene.quality = high;
    scene.recreateRenderTargets();

    std::printf("\n%-30s %9s %9s %9s %12s %12s %6s %9s %9s\n", "pass (median of 5 frames)", "ms", "vertex",
                "fragment", "triangles", "fragments", "draws", "floor ms", "low ms");
    for (size_t i = 0; i < passes.size(); ++i) {
        const double gpu = median(rows[i].gpu), vertex = std::min(median(rows[i].vertex), gpu);
        std::printf("%-30s %9.1f %8.0f%% %8.0f%% %12.0f %12.0f %6.0f %9.1f %9.1f\n", passes[i].name, gpu,
                    gpu > 0 ? 100.0 * vertex / gpu : 0.0, gpu > 0 ? 100.0 * (gpu - vertex) / gpu : 0.0,
                    median(rows[i].triangles), median(rows[i].fragments), median(rows[i].draws),
                    median(floorRows[i].gpu), median(lowRows[i].gpu));
    }
    std::printf("%-30s %9.1f %60s %9.1f %9.1f\n", "whole frame (wall clock)", frameMs, "", floorMs, lowMs);
    std::printf("renderer: %s; fragments counted as %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                GLEW_ARB_pipeline_statistics_query ? "fragment-program invocations" : "samples passed");
    std::printf("frame / floor ratio at high quality: %.2f (frame %.1f ms, floor %.1f ms)\n", frameMs / floorMs, frameMs,
                floorMs);
    std::printf("low preset frame / high floor ratio: %.2f (frame %.1f ms, floor %.1f ms)\n", lowMs / floorMs, lowMs,
                floorMs);
    app.closeWindow();
    return 0;
}
