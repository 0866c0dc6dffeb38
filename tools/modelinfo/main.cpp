// moatlight-modelinfo: what the demo's loader builds from a model file, for
// content authors. Runs the real loader in a hidden window and prints the
// meshes, the bone tree, the animations and the bounding box; --frames plays
// the first animation and prints the box of the skinned vertices at each step,
// so a character that floats, sinks or explodes shows at once.
//
//   moatlight-modelinfo FILE [--scale S] [--root N] [--frames]
//
// Exit 0, or 1 with the loader's message, 2 for wrong arguments.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "models/GBone.h"
#include "models/GModelInstance.h"
#include "models/GModelLayout.h"
#include "models/GModelLoader.h"
#include "platform/IsolatedRun.h"
#include "models/GSkeleton.h"
#include "render/GScene.h"

namespace {

// Holds the command line as parse leaves it. The initial values stand when a flag is not given:
// scale 1, node 0 as root, no frame listing. An empty file name means none was given.
struct Options {
    std::string file;
    float scale = 1.0f;
    int root = 0;
    bool frames = false;
};

// Fills o from left to right and gives up at the first argument it cannot use, so after a false
// return o may be half filled and must not be used.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the flag and moves i past it, so the loop does not read the
        // value as a file name. The whole text has to be a number of the target's type: "2x"
        // fails, and so does "1.5" for the integer root, because ".5" is left over.
        auto number = [&](auto& value) {
            if (i + 1 >= argc) return false;
            const std::string text = argv[++i];
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            return ec == std::errc() && end == text.data() + text.size();
        };
        if (arg == "--scale") {
            // Written as a negated comparison so that NaN, which from_chars accepts for floats, is
            // refused along with zero and negative scales.
            if (!number(o.scale) || !(o.scale > 0.0f)) return false;
        } else if (arg == "--root") {
            if (!number(o.root) || o.root < 0) return false;
        } else if (arg == "--frames") {
            o.frames = true;
        } else if (o.file.empty() && !arg.starts_with("--")) {
            // Only one file is accepted: a second plain argument finds o.file filled and falls
            // through to the refusal below, as does an unknown "--" flag.
            o.file = arg;
        } else {
            return false;
        }
    }
    return !o.file.empty();
}

// A hidden window gives the loader the GL context its buffers and textures need.
bool openHiddenContext() {
    if (glfwInit() != GLFW_TRUE) return false;
    // Window hints affect only windows created after them, so this has to come before
    // glfwCreateWindow.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "moatlight-modelinfo", nullptr, nullptr);
    if (window == nullptr) return false;
    // GLEW looks up the GL functions through the current context, so glewInit has to come after
    // this call.
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    return glewInit() == GLEW_OK;
}

// Separates a material that names no texture ("none") from one that names a texture without a GL
// texture number above 0 ("MISSING").
std::string textureState(const char* name, int texture) {
    if (name == nullptr || name[0] == '\0') return "none";
    return std::string("\"") + name + "\" " + (texture > 0 ? "found" : "MISSING");
}

void printMeshes(const GModelLayout& layout, const aiScene* scene) {
    std::printf("meshes: %zu\n", layout.meshes.size());
    for (size_t i = 0; i < layout.meshes.size(); ++i) {
        const GAnimatedMesh& mesh = *layout.meshes[i];
        // Pairs layout mesh i with scene mesh i, which relies on both keeping the same order.
        // Without a scene, or past its last mesh, material 0 is assumed.
        const unsigned materialIndex = scene != nullptr && i < scene->mNumMeshes ? scene->mMeshes[i]->mMaterialIndex : 0;
        const GMaterial* material = materialIndex < mesh.materials.size() ? &mesh.materials[materialIndex] : nullptr;
        std::printf("  mesh %zu: %zu vertices, %zu faces, material %u \"%s\", %s\n", i, mesh.positions.size(),
                    mesh.faces.size(), materialIndex, material != nullptr ? material->name : "",
                    mesh.isVisible() ? "visible" : "hidden");
        // The mesh has no material at that number, so there are no texture names to report.
        if (material == nullptr) continue;
        std::printf("    colour map %s; relief map %s\n", textureState(material->diffuseTextureName, mesh.colorMap).c_str(),
                    textureState(material->bumpTextureName, mesh.bumpMap).c_str());
    }
}

// Prints a bone before its children, depth first, so each parent line stands above those of its
// descendants.
void printBones(const GBone* bone) {
    const GVec4f& j = bone->jointPosition;
    std::printf("  bone %d (parent %d) \"%s\" joint (%.3f, %.3f, %.3f)\n", bone->index, bone->parentIndex, bone->name,
                j.x, j.y, j.z);
    for (const GBone* child : bone->children) printBones(child);
}

void collectBoneNames(const GBone* bone, std::set<std::string>& names) {
    names.insert(bone->name);
    for (const GBone* child : bone->children) collectBoneNames(child, names);
}

void printAnimations(const GModelLayout& layout, const aiScene* scene) {
    std::printf("animations: %zu (keyframes: %zu)\n", layout.animations.size(), layout.keyframes.size());
    for (size_t a = 0; a < layout.animations.size(); ++a) {
        const GAnimation& animation = layout.animations[a];
        std::printf("  animation %zu \"%s\": %zu steps\n", a, animation.name, animation.steps.size());
        for (const GAnimationStep& step : animation.steps) {
            std::printf("    step %d: keyframe %d -> %d, %.3f s\n", step.number, step.fromKeyframe, step.toKeyframe,
                        static_cast<double>(step.duration));
        }
    }
    // Which of the file's channels found a bone, and which were left out.
    if (scene == nullptr || scene->mNumAnimations == 0 || layout.skeleton == nullptr) return;
    // Channels are matched to bones by exact node name. With bones "Hip" and "Knee" and channels
    // "Hip" and "Lamp", the line reads 1 used, 1 skipped "Lamp".
    std::set<std::string> bones;
    collectBoneNames(layout.skeleton->rootBone, bones);
    const aiAnimation* first = scene->mAnimations[0];
    std::vector<std::string> used, skipped;
    for (unsigned c = 0; c < first->mNumChannels; ++c) {
        const std::string node = first->mChannels[c]->mNodeName.C_Str();
        (bones.count(node) != 0 ? used : skipped).push_back(node);
    }
    std::printf("  channels of the first animation: %zu used, %zu skipped", used.size(), skipped.size());
    for (const std::string& name : skipped) std::printf(" \"%s\"", name.c_str());
    std::printf("\n");
}

// An axis-aligned box grown point by point. It starts inside out, low at the largest float and
// high at the most negative, so the first point sets both corners. Adding (1, 2, 3) and then (-1,
// 4, 0) gives low (-1, 2, 0) and high (1, 4, 3). With no point added it stays inside out, and
// print shows it that way.
struct Box {
    GVec4f low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 1};
    // Negated max, because numeric_limits<float>::min() is the smallest positive normal value, not
    // the most negative one.
    GVec4f high{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1};
    void add(const GVec4f& p) {
        low = GVec4f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1);
        high = GVec4f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1);
    }
    void print(const char* label) const {
        std::printf("%s (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f), size %.3f x %.3f x %.3f\n", label, low.x, low.y,
                    low.z, high.x, high.y, high.z, high.x - low.x, high.y - low.y, high.z - low.z);
    }
};

// The vertices as the skinning effect places them: each influence's bone matrix
// applied to the bind-pose position, weighted.
Box skinnedBox(const GModelLayout& layout, GModelInstance& instance) {
    // Has to run before the loops, which read instance.boneMatrices for the pose last set by
    // animate.
    instance.buildBoneMatrices();
    Box box;
    for (const GAnimatedMesh* mesh : layout.meshes) {
        for (const GVertexWeight& w : mesh->vertexWeights) {
            const size_t v = static_cast<size_t>(w.vertexIndex);
            // A weight entry for a vertex the mesh lacks is skipped. A negative index would turn
            // into a huge size_t and be caught here too.
            if (v >= mesh->positions.size()) continue;
            const GVec4f p = mesh->positions[v];
            GVec4f sum(0, 0, 0, 1);
            for (size_t k = 0; k < w.weights.size(); ++k) {
                const size_t b = static_cast<size_t>(w.boneIndices[k]);
                // Each bone owns 16 consecutive floats: bone 2 uses elements 32 to 47, so the
                // array must hold at least 48. A skipped influence adds nothing and the other
                // weights are not rescaled, so the sum is then drawn towards the origin.
                if (16 * (b + 1) > instance.boneMatrices.size()) continue;
                GMatrix16 m;
                std::copy_n(&instance.boneMatrices[16 * b], 16, m.m);
                const GVec4f q = m * GVec4f(p.x, p.y, p.z, 1);
                // Weighted sum per axis: weights 0.75 and 0.25 with q.x of 4 and 8 give 3 + 2 = 5.
                // The fourth component stays 1 and is not accumulated.
                sum = GVec4f(sum.x + q.x * w.weights[k], sum.y + q.y * w.weights[k], sum.z + q.z * w.weights[k], 1);
            }
            box.add(sum);
        }
    }
    return box;
}

void playFirstAnimation(GModelLayout& layout, float scale) {
    if (layout.animations.empty() || layout.animations.front().steps.empty()) {
        std::printf("frames: no animation with steps to play\n");
        return;
    }
    GModelInstance instance(&layout);
    if (instance.skeleton != nullptr) instance.skeleton->setScale(scale);
    GAnimation& animation = layout.animations.front();
    // The start time 0.0 has to agree with the clock below, which also begins at 0.
    GScene::restartAnimation(&instance, &animation, 0.0);
    std::printf("frames of \"%s\": box of the skinned vertices at the start of each step\n", animation.name);
    double time = 0.0;
    for (const GAnimationStep& step : animation.steps) {
        instance.animate(time);
        char label[64];
        std::snprintf(label, sizeof label, "  step %d at %.3f s:", step.number, time);
        skinnedBox(layout, instance).print(label);
        // The extra microsecond puts the next sample just past the step boundary instead of on it,
        // where rounding could place it on either side. Steps of 0.5 s and 0.25 s are sampled at 0
        // and 0.500001; the label's three decimals hide the difference.
        time += static_cast<double>(step.duration) + 1e-6;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Started again as the child of the loader's trial import (where the system cannot fork).
    if (const std::optional<int> childExit = runIsolatedWorkIfAsked(argc, argv)) return *childExit;
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: moatlight-modelinfo FILE [--scale S] [--root N] [--frames]\n");
        return 2;
    }
    // Comes after the argument check, so wrong usage exits with 2 even on a machine without a
    // display, and before the loader, which needs the context.
    if (!openHiddenContext()) {
        std::fprintf(stderr, "moatlight-modelinfo: no GL context (it needs a display; try tests/with-xvfb.sh)\n");
        return 1;
    }
    GModelLoader* loader = GModelLoader::instance();
    const std::string extension = std::filesystem::path(options.file).extension().string();
    // Only these two spellings take the static mesh path, where --scale, --root and --frames have
    // no effect. Any other extension, ".Obj" included, goes to loadModel.
    if (extension == ".obj" || extension == ".OBJ") {
        GMesh* mesh = loader->loadObjMesh(options.file);
        if (mesh == nullptr) return 1;
        std::printf("model %s (Wavefront OBJ)\n", options.file.c_str());
        std::printf("mesh: %zu vertices, %zu faces, %zu materials\n", mesh->positions.size(), mesh->faces.size(),
                    mesh->materials.size());
        // A negative material index becomes huge in this cast, so the bounds check below drops the
        // colour map line instead of reading outside the list.
        const std::size_t used = static_cast<std::size_t>(mesh->materialIndex);
        if (used < mesh->materials.size() && mesh->materials[used].diffuseTextureName[0] != '\0')
            std::printf("colour map %s\n", textureState(mesh->materials[used].diffuseTextureName, mesh->colorMap).c_str());
        Box box;
        for (const GVec4f& p : mesh->positions) box.add(p);
        box.print("bounding box:");
        delete mesh;
        return 0;
    }
    GModelLayout* layout = loader->loadModel(options.file, options.scale, options.root);
    if (layout == nullptr) return 1;  // the loader has said why
    std::printf("model %s (scale %g, root node %d)\n", options.file.c_str(), static_cast<double>(options.scale),
                options.root);
    // The file once more as the loader imported it, for its material numbers and channel names.
    const aiScene* scene = aiImportFile(options.file.c_str(), GModelLoader::IMPORT_FLAGS);
    // The second import can fail and leave scene null. Both printers allow for that: meshes fall
    // back to material 0 and the channel summary is left out.
    printMeshes(*layout, scene);
    if (layout->skeleton != nullptr && layout->skeleton->rootBone != nullptr) {
        // Adds one for the root, which is not its own descendant.
        std::printf("bones: %d\n", layout->skeleton->rootBone->countDescendants() + 1);
        printBones(layout->skeleton->rootBone);
    }
    printAnimations(*layout, scene);
    if (GBoundingBox* box = layout->getBoundingBox()) {
        Box b;
        // The two opposite corners are enough to reproduce the whole box, since add works on each
        // axis separately.
        b.add(box->localMin);
        b.add(box->localMax);
        b.print("bounding box:");
    }
    if (options.frames) playFirstAnimation(*layout, options.scale);
    // Released only after the printers have run, because they read material numbers and channel
    // names straight from the scene.
    if (scene != nullptr) aiReleaseImport(scene);
    // The instance used for the frames pointed into this layout, but it was local to
    // playFirstAnimation and is already gone.
    delete layout;
    return 0;
}
