#pragma once

#include <string>
#include <vector>

#include "platform/SystemFolders.h"
#include "render/GViewpoint.h"

// Where the demo reads its files and where it writes what the user makes.
// The demo runs in its data folder (the folder that holds Data and
// camera.dat): the working folder when it holds Data, as always; else the
// folder beside the program (a build folder), else the installed data folder;
// or the folder --data or MOATLIGHT_DATA names.
inline constexpr const char* LOOK_SETTINGS_FILE = "look.ini";
// Why nothing can be saved from a data folder that is not the user's when
// there is no folder of the user's either.
inline constexpr const char* NO_USER_FOLDER = "no folder of the user's to save into: HOME is not an absolute path";

struct DemoFolders {
    std::string data;           // absolute; the demo's working folder once started
    std::string started;        // the working folder the demo was started in
    std::string viewpointsRead;   // the camera.dat the flight reads
    // The demo's own flight, never the viewpoints the user added: the
    // generated one beside camera.dat, else the data folder's camera.dat.
    std::string ownFlight = VIEWPOINT_FILE;
    std::string viewpointsSaved;  // the camera.dat Enter appends to
    // Copied to viewpointsSaved before the first save when it is not there yet
    // (the installed flight, for the user's own copy); empty when the two are one.
    std::string viewpointsSeed;
    std::string screenshots;      // the folder F12 saves into; empty when there is none to write
    // The user's own folder for pictures, where F12 saves when the first
    // cannot be written (a folder shared with another user); empty without one.
    std::string userScreenshots;
    // The look the control panel saves and the demo reads at start: beside
    // the camera.dat Enter appends to.
    std::string lookSettings = LOOK_SETTINGS_FILE;
    // Where the level files of the sky are made and kept when the data folder
    // has none and is not the user's: userCacheHome/moatlight/levels; empty in
    // the user's own data folder (they are beside the images) or without a cache.
    std::string levelCache;
    // How a camera.dat is named in messages: as "camera.dat" in the data folder
    // the demo was started in, by its whole path elsewhere.
    std::string shown(const std::string& path) const;
};

// The first of the candidates that holds a Data folder, or empty. named, when
// not empty, is the only candidate. lookedIn gets each folder looked in.
std::string findDataFolder(const std::string& named, const std::vector<std::string>& candidates,
                           std::vector<std::string>& lookedIn);

// The folders looked in by default: the working folder, the folder beside the
// program, the installed data folder.
std::vector<std::string> defaultDataCandidates();

// Whether folder is the installed data folder (a package's files, never the user's to change).
bool isInstalledDataFolder(const std::string& folder);

// The folders of a run from dataFolder, started in startedIn. A data folder
// the user may write keeps everything where it always was. An installed data
// folder, or one that cannot be written, is never written into: the user's
// viewpoints and look go to userDataHome/moatlight (none when userDataHome is
// empty), the screenshots to startedIn, or to userDataHome/moatlight when the
// demo was started in the data folder itself.
DemoFolders foldersFor(const std::string& dataFolder, const std::string& startedIn, const std::string& userDataHome,
                       bool installed);

// The level cache of a data folder (DemoFolders::levelCache).
std::string levelCacheFor(const std::string& dataFolder, bool installed, const std::string& userCacheHome);

// The folders of the running demo (set once, as it starts).
const DemoFolders& runningFolders();
void useDemoFolders(const DemoFolders& folders);
