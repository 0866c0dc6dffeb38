/*
 * Chooses the folder the demo reads its data from and the places where viewpoints, look settings
 * and screenshots are written. findDataFolder takes the first candidate with a Data directory,
 * foldersFor turns that choice into a full set of paths, and useDemoFolders stores the set in the
 * one static object that runningFolders hands out. Some of the paths are bare file names, which
 * resolve against the working folder, so they are right only while the process runs in the data
 * folder.
 */
#include "app/DemoFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "render/GViewpoint.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* SCREENSHOT_FOLDER = "screenshots";

DemoFolders& running() {
    // Until useDemoFolders is called, everything is relative to the working folder and there is no
    // seed file. The values follow the member order of DemoFolders.
    static DemoFolders folders{".", ".", VIEWPOINT_FILE, VIEWPOINT_FILE, "", SCREENSHOT_FOLDER, LOOK_SETTINGS_FILE};
    return folders;
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    // Resolves links and dot parts as far as the path exists and accepts a missing tail. If that
    // fails, the path comes back as it was given.
    const fs::path full = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : full.string();
}

bool holdsData(const std::string& folder) {
    std::error_code ec;
    return fs::is_directory(fs::path(folder) / "Data", ec);
}

}  // namespace

std::string DemoFolders::shown(const std::string& path) const {
    const bool bare = data == started && (path == VIEWPOINT_FILE || path == LOOK_SETTINGS_FILE);
    // Joining with an absolute path yields that path alone, so the user's own copy is shown
    // unchanged. With data "/opt/demo" and another start folder, "look.ini" becomes
    // "/opt/demo/look.ini".
    return bare ? path : (fs::path(data) / path).lexically_normal().string();
}

std::string findDataFolder(const std::string& named, const std::vector<std::string>& candidates,
                           std::vector<std::string>& lookedIn) {
    // A named folder replaces the whole list, so a wrong name gives an empty result and no
    // fallback.
    const std::vector<std::string> folders = named.empty() ? candidates : std::vector<std::string>{named};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        // Recorded before the test, so lookedIn also ends with the folder that was found. Empty
        // candidates are skipped unrecorded.
        lookedIn.push_back(absolute(folder));
        if (holdsData(folder)) return absolute(folder);
    }
    return "";
}

namespace {

std::string programFolder() {
    std::error_code ec;
    // On Linux this link leads to the running program's file. If it cannot be read, the path is
    // empty and the callers leave this candidate out.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return program.empty() ? "" : program.parent_path().string();
}

// share/moatlight beside the program's bin, wherever the prefix, and the one
// the build was configured for.
std::vector<std::string> installedDataFolders() {
    std::vector<std::string> folders;
    if (const std::string bin = programFolder(); !bin.empty())
        folders.push_back((fs::path(bin) / MOATLIGHT_DATA_FROM_BIN).lexically_normal().string());
    folders.push_back(MOATLIGHT_INSTALLED_DATA);
    return folders;
}

}  // namespace

std::vector<std::string> defaultDataCandidates() {
    std::error_code ec;
    // If the working folder cannot be read this entry is empty, and findDataFolder passes over it.
    std::vector<std::string> candidates{fs::current_path(ec).string()};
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

std::string userDataHome() {
    // Only an absolute XDG_DATA_HOME counts; a relative or empty one falls through to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::string(home) + "/.local/share";
    return "";
}

DemoFolders foldersFor(const std::string& dataFolder, const std::string& startedIn, const std::string& userHome,
                       bool installed) {
    DemoFolders folders;
    folders.data = dataFolder;
    folders.started = startedIn;
    // Started in the data folder, the demo writes where it always did (and
    // says why it cannot, where it cannot); elsewhere, a folder that is not the
    // user's to change sends what the user makes to the user's own folders.
    const bool theUsers = dataFolder == startedIn || (!installed && ::access(dataFolder.c_str(), W_OK) == 0);
    // Without a user folder there is nowhere to put a copy, so that case also stays in the data
    // folder. The seed stays empty and lookSettings keeps its default name.
    if (theUsers || userHome.empty()) {
        // As always: camera.dat and the screenshots in the data folder.
        folders.viewpointsRead = folders.viewpointsSaved = VIEWPOINT_FILE;
        folders.screenshots = SCREENSHOT_FOLDER;
        return folders;
    }
    const std::string copy = (fs::path(userHome) / "moatlight" / VIEWPOINT_FILE).string();
    std::error_code ec;
    // Decided at this call: a copy created later does not change which file this set names for
    // reading.
    folders.viewpointsRead = fs::exists(copy, ec) ? copy : VIEWPOINT_FILE;
    folders.viewpointsSaved = copy;
    folders.lookSettings = (fs::path(userHome) / "moatlight" / LOOK_SETTINGS_FILE).string();
    folders.viewpointsSeed = (fs::path(dataFolder) / VIEWPOINT_FILE).string();
    // Built on the start folder because a bare name would land in the data folder once the demo
    // works there.
    folders.screenshots = (fs::path(startedIn) / SCREENSHOT_FOLDER).string();
    return folders;
}

const DemoFolders& runningFolders() { return running(); }

// Assigns into the same object, so references already taken from runningFolders see the new paths.
void useDemoFolders(const DemoFolders& folders) { running() = folders; }
