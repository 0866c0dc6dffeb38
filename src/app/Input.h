#pragma once

struct GLFWwindow;

// Key presses: debug toggles and requests. Acts on GLFW_PRESS only.
void onKey(int key, int action);
// Registered so that mouse buttons are consumed; does nothing.
void onMouseButton(int button, int action);

// GLFW 3 callback signatures forwarding to the handlers above.
void glfwKeyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
void glfwMouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
// The window taking the focus recentres the hidden cursor: no turn of the view.
void glfwFocusCallback(GLFWwindow* window, int focused);
