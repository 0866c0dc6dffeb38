// Runs one of the demo's readers over files that nobody here wrote and says
// what it made of each: the image layer (compared with a reference PNG beside
// the file when there is one), the OBJ reader with the mesh steps after it, or
// a sound file through ALUT. Exit 1 when a decoded image differs from its
// reference; a crash is the sanitizers' to report.
// Usage: read_files tga|obj|wav FILE...
#include <AL/alut.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "models/GMesh.h"
#include "models/ObjReader.h"
#include "platform/ImageReader.h"
#include "support/GlTestContext.h"

namespace {

// Largest channel difference between our decode and the reference, or -1 when
// the sizes differ.
int differenceFromReference(const ImageData& image, const std::string& referencePath) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* reference = stbi_load(referencePath.c_str(), &w, &h, &channels, 4);
    if (reference == nullptr) return -2;
    int worst = 0;
    if (w != image.width || h != image.height) {
        worst = -1;
    } else {
        const int n = image.bytesPerPixel;
        for (int i = 0; i < w * h; ++i) {
            const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(i * n)];
            const std::uint8_t rgba[4] = {p[0], n >= 3 ? p[1] : p[0], n >= 3 ? p[2] : p[0],
                                          n == 4 ? p[3] : static_cast<std::uint8_t>(255)};
            const std::uint8_t* r = reference + 4 * i;
            // Where the reference is fully transparent its colour means nothing.
            const int channelsCompared = r[3] == 0 && rgba[3] == 0 ? 0 : 4;
            for (int c = 0; c < channelsCompared; ++c) worst = std::max(worst, std::abs(rgba[c] - r[c]));
        }
    }
    stbi_image_free(reference);
    return worst;
}

int readImages(int count, char** files) {
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        ImageData image;
        const std::string file = files[i];
        if (!readImage(file, READ_NO_RESCALE | READ_ORIGIN_UL, image)) {
            std::printf("%s: refused (%s)\n", file.c_str(), image.error.c_str());
            continue;
        }
        std::printf("%s: %d x %d, %d bytes a pixel", file.c_str(), image.width, image.height, image.bytesPerPixel);
        const std::string reference = file + ".ref.png";
        if (std::filesystem::exists(reference)) {
            const int difference = differenceFromReference(image, reference);
            // 16-bit pixels widen 5 bits to 8 in more than one accepted way.
            const bool matches = difference >= 0 && difference <= 8;
            std::printf(", reference %s (largest difference %d)", matches ? "matches" : "DIFFERS", difference);
            mismatches += matches ? 0 : 1;
        }
        std::printf("\n");
    }
    return mismatches == 0 ? 0 : 1;
}

int readMeshes(int count, char** files) {
    ensureGlContext();  // textures named by a material are loaded into GL
    for (int i = 0; i < count; ++i) {
        GMesh* mesh = loadObjMesh(files[i]);
        if (mesh == nullptr) {
            std::printf("%s: cannot be opened\n", files[i]);
            continue;
        }
        mesh->convertIndicesToZeroBased();
        const int tangents = mesh->computeTangents();
        mesh->getIndexData();
        mesh->getPositionData();
        mesh->getTexCoordData();
        mesh->getTangentData();
        std::printf("%s: %zu vertices, %zu triangles, %zu materials, tangents %s\n", files[i], mesh->positions.size(),
                    mesh->faces.size(), mesh->materials.size(), tangents == 0 ? "made" : "none");
        delete mesh;
    }
    return 0;
}

int readSounds(int count, char** files) {
    if (alutInit(nullptr, nullptr) != AL_TRUE) {
        std::printf("no sound device: %s\n", alutGetErrorString(alutGetError()));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        ALenum format = 0;
        ALsizei size = 0;
        ALfloat frequency = 0;
        ALvoid* data = alutLoadMemoryFromFile(files[i], &format, &size, &frequency);
        if (data == nullptr) {
            std::printf("%s: refused (%s)\n", files[i], alutGetErrorString(alutGetError()));
            continue;
        }
        std::printf("%s: %d bytes at %.0f Hz\n", files[i], size, static_cast<double>(frequency));
        std::free(data);
    }
    alutExit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_files tga|obj|wav FILE...\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (kind == "tga") return readImages(argc - 2, argv + 2);
    if (kind == "obj") return readMeshes(argc - 2, argv + 2);
    if (kind == "wav") return readSounds(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: read_files tga|obj|wav FILE...\n");
    return 2;
}
