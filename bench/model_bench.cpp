// Load time of the demo's models and CPU time per character per frame of the
// animation step plus the bone-matrix build. Run from the build folder, on a
// display (bench/run.sh starts a private Xvfb).
#include <GL/glew.h>
#include <assimp/cimport.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "models/GModelInstance.h"
#include "models/GModelLoader.h"
#include "platform/IsolatedRun.h"
#include "render/GScene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes its values by copy, so sorting leaves the caller's list in recorded order. With an even
// count it returns the upper of the two middle values: 2000 samples give element 1000 of the
// sorted list. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (window == nullptr) return 1;
    // GLEW looks its functions up through the current context, so the window must be made current
    // before glewInit.
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    glewInit();

    struct Model {
        const char* path;
        float scale;
        int root;
    };
    GModelLayout* dwarf = nullptr;
    for (const Model& m : {Model{"Data/Models/castle/castle_tex_f.DAE", 1.0f, 0}, Model{"Data/Models/Characters/Dwarf.x", 0.2f, 1}}) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            GModelLayout* layout = GModelLoader::instance()->loadModel(m.path, m.scale, m.root);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Only the last load of the model whose scale is not 1 is kept, for the animation part
            // below; the others are deleted after their time is taken, so freeing is not counted.
            if (run == 4 && m.scale != 1.0f) {
                dwarf = layout;
            } else {
                delete layout;
            }
        }
        // The load includes a trial import in a child process; its share of the load:
        std::vector<double> trials;
        // Timed on its own rather than inside the loads above, so the share is a comparison of two
        // medians.
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            runIsolated([&] { return aiImportFile(m.path, GModelLoader::IMPORT_FLAGS) != nullptr; }, std::chrono::seconds(30));
            trials.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::printf("load %-40s median %8.2f ms (5 runs), of which the trial import in a child %8.2f ms\n", m.path,
                    median(times), median(trials));
    }
    if (dwarf == nullptr) return 1;

    std::vector<GModelInstance*> characters;
    for (int i = 0; i < 9; ++i) {
        auto* c = new GModelInstance(dwarf);
        c->skeleton->setScale(0.2f);
        GScene::restartAnimation(c, &dwarf->animations[0]);
        characters.push_back(c);
    }
    const int frames = 2000;
    std::vector<double> perCharacter;
    double now = 0.0;
    for (int f = 0; f < frames; ++f) {
        // The clock moves by a fixed 1/60 s whatever the real time, so each run animates at the
        // same instants; 2000 frames cover about 33 s of animation.
        now += 1.0 / 60.0;
        const auto start = Clock::now();
        for (GModelInstance* c : characters) {
            // A result of 1 starts the same animation again, which keeps the characters moving
            // through all the frames. The restart falls inside the timed span.
            if (c->animate(now) == 1) GScene::restartAnimation(c, &dwarf->animations[0]);
            c->buildBoneMatrices();
        }
        // One sample is the time of the whole group divided by its size: 90 us for the nine gives
        // 10 us. The divisor must follow the number of characters created above.
        perCharacter.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 9.0);
    }
    std::printf("animate + buildBoneMatrices per character per frame: median %.2f us (%d frames x 9 characters)\n",
                median(perCharacter), frames);
    glfwTerminate();
    return 0;
}
