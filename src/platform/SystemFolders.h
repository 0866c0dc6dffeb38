#pragma once

#include <string>

// The folders the system names for a program and its user.

// The folder the running program's file is in; empty when the system cannot say.
std::string programFolder();

// Where a user's programs keep their own files ($XDG_DATA_HOME, else
// $HOME/.local/share; %APPDATA% on Windows), only when the system names an
// absolute folder; empty otherwise.
std::string userDataHome();

// Where a user's programs keep what they can make again ($XDG_CACHE_HOME,
// else $HOME/.cache; %LOCALAPPDATA% on Windows), only when the system names
// an absolute folder; empty otherwise.
std::string userCacheHome();

// Whether the user may make and replace files in folder.
bool folderIsWritable(const std::string& folder);

// The folder the system's installer put the program in (on Windows, the one
// its installer registered), or empty: a folder never the user's to change.
std::string registeredInstallFolder();
