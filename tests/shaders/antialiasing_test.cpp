// The final pass's anti-aliasing filter on known pictures: hard edges of a few
// slopes, drawn as stair steps. Along an edge the filtered pixels come closer
// to how much of each pixel the true edge covers; away from it nothing changes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "shaders/GcgShader.h"
#include "support/GlTestContext.h"

namespace {

constexpr int SIZE = 64;

// The true edge: white below the line y = base + slope * x.
double base = 20.0, slope = 1.0 / 3.0;
bool whiteAt(double x, double y) { return y < base + slope * x; }

// How much of pixel (x, y) lies under the line, by 32 x 32 samples.
double coverage(int x, int y) {
    int inside = 0;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) inside += whiteAt(x + (i + 0.5) / 32.0, y + (j + 0.5) / 32.0) ? 1 : 0;
    return inside / 1024.0;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(Antialiasing, StairStepsMoveTowardTheirCoverageAndFlatAreasStay) {
    ensureGlContext();
    // The context outlives the effect that uses it.
    auto ownContext = std::make_unique<fx::Context>();
    fx::Context* context = ownContext.get();
    TempDir dir;
    const std::string effect =
        "sampler2D image : image = sampler_state { Unit = 0; };\n"
        "shared {\n" +
        fileText(std::string(MOATLIGHT_SOURCE_DIR) + "/data/CG/include/fxaa.glsl") +
        "\n}\n"
        "program VS { in vec4 aPosition; out vec2 uv;\n"
        "    void main() { gl_Position = aPosition; uv = aPosition.xy * 0.5 + "
        "0.5; } }\n"
        "program FS { in vec2 uv; out vec4 fragColor;\n"
        "    void main() { fragColor = vec4(antialiased(image, uv), 1.0); } }\n"
        "technique Filter { pass { VertexProgram = VS; FragmentProgram = FS; "
        "DepthTestEnable = false; } }\n";
    GcgEffect shader("fxaa", dir.write("fxaa.glfx", effect), &context);
    testing::internal::CaptureStdout();
    ASSERT_EQ(shader.load(), 0) << testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStdout();

    // Shallow, diagonal and steep edges: the filter must find the direction
    // along each (on the shallow one the direction's sign makes no difference).
    struct Edge {
        double base, slope;
    };
    for (const Edge& edge : {Edge{20.0, 1.0 / 3.0}, Edge{10.0, 0.75}, Edge{-10.0, 1.3}}) {
        base = edge.base;
        slope = edge.slope;
        SCOPED_TRACE("slope " + std::to_string(slope));
        // The aliased picture: each pixel white or black by its centre.
        std::vector<std::uint8_t> picture(SIZE * SIZE * 4, 255);
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                for (int c = 0; c < 3; ++c) picture[(y * SIZE + x) * 4 + c] = whiteAt(x + 0.5, y + 0.5) ? 255 : 0;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIZE, SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        OffscreenTarget target(SIZE, SIZE);
        target.bind();
        glViewport(0, 0, SIZE, SIZE);
        while (shader.nextPass()) {
            shader.setPassState();
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            drawClipQuad(-1, -1, 1, 1);
            shader.resetPassState();
        }
        glFinish();

        // Pixels the edge passes through, away from the picture's borders, and
        // pixels at least three pixels away from it.
        double errorBefore = 0, errorAfter = 0;
        int edgePixels = 0, flatPixels = 0, flatChanged = 0;
        for (int y = 4; y < SIZE - 4; ++y) {
            for (int x = 4; x < SIZE - 4; ++x) {
                const double covered = coverage(x, y);
                const double before = whiteAt(x + 0.5, y + 0.5) ? 1.0 : 0.0;
                const double after = target.pixel(x, y)[1] / 255.0;
                if (covered > 0.0 && covered < 1.0) {
                    errorBefore += std::abs(before - covered);
                    errorAfter += std::abs(after - covered);
                    ++edgePixels;
                } else if (std::abs(y + 0.5 - (base + slope * (x + 0.5))) > 3.0 * std::sqrt(1.0 + slope * slope)) {
                    ++flatPixels;
                    if (std::abs(after - before) > 1.5 / 255.0) ++flatChanged;
                }
            }
        }
        ASSERT_GT(edgePixels, 40);
        EXPECT_LT(errorAfter, 0.65 * errorBefore) << "mean error on the edge: " << errorBefore / edgePixels
                                                  << " before, " << errorAfter / edgePixels << " after";
        EXPECT_EQ(flatChanged, 0) << "of " << flatPixels << " flat pixels";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteTextures(1, &texture);
    }
}
