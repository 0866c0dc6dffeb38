/*
 * Reserves a file name, writes the framebuffer there as a PNG and reports the outcome both on the
 * console and in the on-screen messages.
 */
#include "app/ScreenshotKey.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/DemoFolders.h"
#include "hud/GTextRenderer.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenshotFiles.h"

std::string saveScreenshotOfFrame(int width, int height) {
    std::string why;
    const std::string path = reserveScreenshotFile(runningFolders().screenshots, std::time(nullptr), why);
    if (!path.empty()) {
        std::string problem;
        if (writePng(captureFramebuffer(width, height), path, problem)) {
            std::cout << "saved screenshot " << path << "\n" << std::flush;
            GTextRenderer::instance().addMessage("saved screenshot " + path);
            return path;
        }
        // The overload with an error code does not throw when the removal fails, so the reason the
        // picture was lost is still reported below.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // not an empty file left behind
        why = "cannot write " + path + " (" + problem + ")";
    }
    std::cerr << "Error: the screenshot was not saved: " << why << std::endl;
    GTextRenderer::instance().addMessage("screenshot not saved: " + why);
    return "";
}
