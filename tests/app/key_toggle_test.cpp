/*
 * Sends key events straight to onKey and reads their effect from the flags of the shared
 * GApplication and from the captured stdout.
 */
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/AppFlags.h"
#include "app/GApplication.h"
#include "app/Input.h"

TEST(KeyToggles, PressTogglesReleaseAndRepeatDoNot) {
    GApplication& app = GApplication::instance();
    // The application is a singleton, so flags left by an earlier test would still be set; the
    // checks below compare the whole value, not one bit.
    app.flags = 0;
    testing::internal::CaptureStdout();
    onKey(GLFW_KEY_F2, GLFW_PRESS);
    EXPECT_EQ(app.flags, APP_SHOW_FPS);
    onKey(GLFW_KEY_F2, GLFW_RELEASE);
    onKey(GLFW_KEY_F2, GLFW_REPEAT);
    EXPECT_EQ(app.flags, APP_SHOW_FPS);
    onKey(GLFW_KEY_F2, GLFW_PRESS);
    EXPECT_EQ(app.flags, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "showing fps...\nnot showing fps...\n");

    // F1 twice before the next frame cancels the recompile request.
    onKey(GLFW_KEY_F1, GLFW_PRESS);
    EXPECT_EQ(app.flags, APP_RECOMPILE_SHADERS);
    onKey(GLFW_KEY_F1, GLFW_PRESS);
    EXPECT_EQ(app.flags, 0);
    // F4 and F5 do nothing.
    onKey(GLFW_KEY_F4, GLFW_PRESS);
    onKey(GLFW_KEY_F5, GLFW_PRESS);
    EXPECT_EQ(app.flags, 0);
}
