#include "app/DemoFolders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/PathUtil.h"
#include "render/GViewpoint.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SCREENSHOT_FOLDER = "screenshots";

DemoFolders& running() {
    static DemoFolders folders{.data = ".",
                               .started = ".",
                               .viewpointsRead = VIEWPOINT_FILE,
                               .ownFlight = VIEWPOINT_FILE,
                               .viewpointsSaved = VIEWPOINT_FILE,
                               .viewpointsSeed = "",
                               .screenshots = SCREENSHOT_FOLDER,
                               .userScreenshots = "",
                               .lookSettings = LOOK_SETTINGS_FILE,
                               .levelCache = ""};
    return folders;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::absolute(pathFromText(path), ec), ec);
    return ec ? path : textOf(full);
}

// Whether folder holds a Data folder; why, when the folder is there but
// cannot be looked into (no permission, a loop of links), is not empty.
bool holdsData(const std::string& folder, std::string& why) {
    std::error_code ec;
    const bool holds = fs::is_directory(pathFromText(folder) / "Data", ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) why = ec.message();
    return holds;
}

}  // namespace

std::string DemoFolders::shown(const std::string& path) const {
    const bool bare = data == started && (path == VIEWPOINT_FILE || path == LOOK_SETTINGS_FILE);
    return bare ? path : textOf((pathFromText(data) / pathFromText(path)).lexically_normal());
}

std::string findDataFolder(const std::string& named, const std::vector<std::string>& candidates,
                           std::vector<std::string>& lookedIn) {
    const std::vector<std::string> folders = named.empty() ? candidates : std::vector<std::string>{named};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string why;
        const bool holds = holdsData(folder, why);
        lookedIn.push_back(absolute(folder) + (why.empty() ? "" : " (" + why + ")"));
        if (holds) return absolute(folder);
    }
    return "";
}

namespace {

// share/moatlight beside the program's bin, wherever the prefix, and the one
// the build was configured for.
std::vector<std::string> installedDataFolders() {
    std::vector<std::string> folders;
    if (const std::string bin = programFolder(); !bin.empty())
        folders.push_back(textOf((pathFromText(bin) / MOATLIGHT_DATA_FROM_BIN).lexically_normal()));
    folders.push_back(MOATLIGHT_INSTALLED_DATA);
    if (const std::string registered = registeredInstallFolder(); !registered.empty()) folders.push_back(registered);
    return folders;
}

}  // namespace

std::vector<std::string> defaultDataCandidates() {
    std::error_code ec;
    std::vector<std::string> candidates{textOf(fs::current_path(ec))};
    if (const std::string bin = programFolder(); !bin.empty()) candidates.push_back(bin);
    for (const std::string& folder : installedDataFolders()) candidates.push_back(folder);
    return candidates;
}

bool isInstalledDataFolder(const std::string& folder) {
    for (const std::string& installed : installedDataFolders()) {
        // Both sides are resolved first, so a link or a ".." in either spelling still compares
        // equal.
        if (absolute(installed) == absolute(folder)) return true;
    }
    return false;
}

DemoFolders foldersFor(const std::string& dataFolder, const std::string& startedIn, const std::string& userHome,
                       bool installed) {
    DemoFolders folders;
    folders.data = dataFolder;
    folders.started = startedIn;
    const std::string own = userHome.empty() ? "" : textOf(pathFromText(userHome) / "moatlight");
    folders.userScreenshots = own.empty() ? "" : textOf(pathFromText(own) / SCREENSHOT_FOLDER);
    if (!installed && folderIsWritable(dataFolder)) {
        // The user's own data folder: camera.dat and the screenshots in it, as always.
        folders.viewpointsRead = folders.viewpointsSaved = VIEWPOINT_FILE;
        folders.screenshots = SCREENSHOT_FOLDER;
        std::error_code ec;
        if (fs::is_regular_file(pathFromText(dataFolder) / GENERATED_VIEWPOINT_FILE, ec))
            folders.ownFlight = GENERATED_VIEWPOINT_FILE;
        return folders;
    }
    // Nothing is ever written into a data folder that is not the user's (an
    // installed one, whoever runs the demo): the pictures go to the working
    // folder, or to the user's folder when that is the data folder itself.
    folders.screenshots = startedIn != dataFolder ? textOf(pathFromText(startedIn) / SCREENSHOT_FOLDER)
                                                  : folders.userScreenshots;
    folders.viewpointsRead = VIEWPOINT_FILE;
    if (own.empty()) {
        folders.viewpointsSaved = folders.lookSettings = "";  // nowhere to save: Enter and the panel say so
        return folders;
    }
    const std::string copy = textOf(pathFromText(own) / VIEWPOINT_FILE);
    std::error_code ec;
    if (fs::exists(pathFromText(copy), ec)) folders.viewpointsRead = copy;
    folders.viewpointsSaved = copy;
    folders.lookSettings = textOf(pathFromText(own) / LOOK_SETTINGS_FILE);
    folders.viewpointsSeed = textOf(pathFromText(dataFolder) / VIEWPOINT_FILE);
    return folders;
}

std::string levelCacheFor(const std::string& dataFolder, bool installed, const std::string& userCacheHome) {
    if ((!installed && folderIsWritable(dataFolder)) || userCacheHome.empty()) return "";
    return textOf(pathFromText(userCacheHome) / "moatlight" / "levels");
}

const DemoFolders& runningFolders() { return running(); }

// Assigns into the same object, so references already taken from runningFolders see the new paths.
void useDemoFolders(const DemoFolders& folders) { running() = folders; }
