#include "app/ScreenshotKey.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/DemoFolders.h"
#include "hud/GTextRenderer.h"
#include "platform/PathUtil.h"
#include "platform/ScreenCapture.h"
#include "platform/ScreenshotFiles.h"

std::string saveScreenshotOfFrame(int width, int height) {
    const DemoFolders& folders = runningFolders();
    std::string why = NO_USER_FOLDER;
    const std::time_t now = std::time(nullptr);
    std::string path = folders.screenshots.empty() ? "" : reserveScreenshotFile(folders.screenshots, now, why);
    // A folder this user cannot write (one another user made in a shared
    // folder): the user's own folder instead, where there is one.
    if (path.empty() && !folders.userScreenshots.empty() && folders.userScreenshots != folders.screenshots) {
        std::string second;
        path = reserveScreenshotFile(folders.userScreenshots, now, second);
    }
    if (!path.empty()) {
        std::string problem;
        if (writePng(captureFramebuffer(width, height), path, problem)) {
            std::cout << "saved screenshot " << path << "\n" << std::flush;
            GTextRenderer::instance().addMessage("saved screenshot " + path);
            return path;
        }
        std::error_code ignored;
        std::filesystem::remove(pathFromText(path), ignored);  // not an empty file left behind
        why = "cannot write " + path + " (" + problem + ")";
    }
    std::cerr << "Error: the screenshot was not saved: " << why << std::endl;
    GTextRenderer::instance().addMessage("screenshot not saved: " + why);
    return "";
}
