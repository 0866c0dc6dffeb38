// Compares a rendered frame with its stored reference.
//
//   frame_compare ACTUAL.png REFERENCE.png OUTDIR [TOLERANCE [MAX_SHARE]]
//   frame_compare --shrink FULL.png HALF.png
//
// The references are stored at half size: the frame is reduced by averaging
// each 2 x 2 block (exact integer arithmetic, so the same frame always gives
// the same bytes) before the comparison. A pixel is "off" when any channel
// differs by more than TOLERANCE (of 255); the frame passes while the share of
// off pixels stays at most MAX_SHARE. On failure the reduced frame and an
// image of the differences (off pixels red over a dimmed reference) are
// written to OUTDIR for a person to look at. Exit 0 pass, 1 fail, 2 misuse.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint8_t* at(int x, int y) { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

bool load(const std::string& path, Image& image) {
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (data == nullptr) {
        std::fprintf(stderr, "frame_compare: cannot read %s: %s\n", path.c_str(), stbi_failure_reason());
        return false;
    }
    image.rgb.assign(data, data + 3 * static_cast<size_t>(image.width) * image.height);
    stbi_image_free(data);
    return true;
}

bool save(const std::string& path, const Image& image) {
    return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(), image.width * 3) != 0;
}

Image halve(Image& full) {
    Image half;
    half.width = full.width / 2;
    half.height = full.height / 2;
    half.rgb.resize(3 * static_cast<size_t>(half.width) * half.height);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = full.at(2 * x, 2 * y)[c] + full.at(2 * x + 1, 2 * y)[c] + full.at(2 * x, 2 * y + 1)[c] +
                                full.at(2 * x + 1, 2 * y + 1)[c];
                half.at(x, y)[c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--shrink") {
        Image full;
        if (!load(argv[2], full)) return 2;
        if (!save(argv[3], halve(full))) {
            std::fprintf(stderr, "frame_compare: cannot write %s\n", argv[3]);
            return 2;
        }
        return 0;
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: frame_compare ACTUAL.png REFERENCE.png OUTDIR [TOLERANCE [MAX_SHARE]]\n"
                     "       frame_compare --shrink FULL.png HALF.png\n");
        return 2;
    }
    const std::string actualPath = argv[1], referencePath = argv[2], outDir = argv[3];
    const int tolerance = argc > 4 ? std::atoi(argv[4]) : 24;
    const double maxShare = argc > 5 ? std::atof(argv[5]) : 0.001;
    Image full, reference;
    if (!load(actualPath, full) || !load(referencePath, reference)) return 2;
    Image actual = halve(full);
    const std::string name = baseName(referencePath);
    if (actual.width != reference.width || actual.height != reference.height) {
        std::fprintf(stderr, "%s: frame is %d x %d at half size, reference %d x %d\n", name.c_str(), actual.width,
                     actual.height, reference.width, reference.height);
        save(outDir + "/" + name + "-actual.png", actual);
        return 1;
    }
    Image difference = reference;
    long off = 0;
    int worst = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            int largest = 0;
            for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(actual.at(x, y)[c] - reference.at(x, y)[c]));
            worst = std::max(worst, largest);
            std::uint8_t* d = difference.at(x, y);
            if (largest > tolerance) {
                ++off;
                d[0] = 255, d[1] = 0, d[2] = 0;
            } else {
                for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] / 4);
            }
        }
    }
    const double share = static_cast<double>(off) / (static_cast<double>(actual.width) * actual.height);
    const bool pass = share <= maxShare;
    std::printf("%s: %s, %.4f %% of pixels off by more than %d (at most %.4f %% allowed), largest difference %d\n",
                name.c_str(), pass ? "same" : "DIFFERENT", 100.0 * share, tolerance, 100.0 * maxShare, worst);
    if (!pass) {
        const std::string actualOut = outDir + "/" + name + "-actual.png", diffOut = outDir + "/" + name + "-diff.png";
        if (save(actualOut, actual) && save(diffOut, difference)) {
            std::printf("  look at %s and %s\n", actualOut.c_str(), diffOut.c_str());
        }
    }
    return pass ? 0 : 1;
}
