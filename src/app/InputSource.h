#pragma once

struct GLFWwindow;

// Where held keys and the cursor are read from each frame: the window, or a
// test that drives the input handling.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool isKeyDown(int key) = 0;
    virtual void cursorPosition(int& x, int& y) = 0;
};

// Polls a GLFW window.
class GlfwInputSource final : public InputSource {
public:
    explicit GlfwInputSource(GLFWwindow* polled) : window(polled) {}
    bool isKeyDown(int key) override;
    void cursorPosition(int& x, int& y) override;

private:
    GLFWwindow* window;
};

// Offscreen: no key is ever held and the cursor never moves.
class NoInputSource final : public InputSource {
public:
    bool isKeyDown(int) override { return false; }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
};
