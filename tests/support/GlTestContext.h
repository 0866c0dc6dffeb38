#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// A hidden GLFW window whose context stays current for the whole test binary.
// Tests run on the private Xvfb display that with-xvfb.sh starts.
void ensureGlContext();

// An off-screen colour + depth target, so that pixel checks never depend on
// the window system.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    void bind() const;
    std::array<std::uint8_t, 4> pixel(int x, int y) const;  // x, y from the bottom left
    int width() const { return w; }
    int height() const { return h; }

private:
    int w;
    int h;
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

// A folder of its own for one test's files, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string write(const std::string& name, const std::string& content) const;
    std::string path(const std::string& name) const { return (root / name).string(); }

private:
    std::filesystem::path root;
};

// Draws the clip-space quad from (x0, y0) to (x1, y1) through generic attribute 0.
void drawClipQuad(float x0, float y0, float x1, float y1);
