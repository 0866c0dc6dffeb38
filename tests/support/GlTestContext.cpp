/*
 * Gives tests a current GL context, a framebuffer to draw into and read back, and a scratch
 * folder. ensureGlContext has to run before an OffscreenTarget is made or drawClipQuad is called,
 * since both issue GL calls. A pixel check then binds a target, draws, and reads single pixels.
 */
#include "support/GlTestContext.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

void ensureGlContext() {
    static GLFWwindow* window = nullptr;
    if (window != nullptr) return;
    if (glfwInit() != GLFW_TRUE) throw std::runtime_error("GLFW could not start (no display?)");
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window = glfwCreateWindow(256, 256, "moatlight tests", nullptr, nullptr);
    if (window == nullptr) throw std::runtime_error("no GL window for the tests");
    glfwMakeContextCurrent(window);
    // Set before glewInit, so that GLEW also loads entry points the driver leaves out of its
    // extension string.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) throw std::runtime_error("GLEW could not start");
    // glewInit can leave a GL error behind; reading it here keeps it out of a later check.
    glGetError();
}

OffscreenTarget::OffscreenTarget(int width, int height) : w(width), h(height) {
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    // Eight bits a channel: shader output is clamped to 0..1 and comes back in steps of 1/255.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, w, h);
}

OffscreenTarget::~OffscreenTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
}

void OffscreenTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
}

std::array<std::uint8_t, 4> OffscreenTarget::pixel(int x, int y) const {
    std::array<std::uint8_t, 4> rgba{};
    // Moves the read binding only, so the target bound for drawing stays as it was.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

TempDir::TempDir() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("moatlight-test-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = root / name;
    // The name may hold folders, as in "a/b.txt".
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes with this statement, so the content is written out before the
    // path is returned.
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

void drawClipQuad(float x0, float y0, float x1, float y1) {
    const float corners[] = {x0, y0, 0, 1, x1, y0, 0, 1, x1, y1, 0, 1, x0, y1, 0, 1};
    // With no buffer bound the pointer below means client memory, not an offset; corners must live
    // until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableVertexAttribArray(0);
}
