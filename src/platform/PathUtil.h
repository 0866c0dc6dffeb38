#pragma once

#include <string>

// Data paths are written with backslashes ("Data\Models\castle\stone.tga"); this turns
// them into paths the platform opens. The stored names stay as written.
std::string toNativePath(const std::string& path);
// The extension with its dot, in lower case: ".tga" for "Sky.TGA".
std::string lowercaseExtension(const std::string& path);
// The folder a path names its file in: "Data/Models" for "Data/Models/a.obj",
// "/" for "/a", and "" for a bare name.
std::string folderOf(const std::string& path);
