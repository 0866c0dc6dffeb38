#pragma once

#include <filesystem>
#include <string>

// Data paths are written with backslashes ("Data\Models\castle\stone.tga"); this turns
// them into paths the platform opens. The stored names stay as written.
std::string toNativePath(const std::string& path);
// The extension with its dot, in lower case: ".tga" for "Sky.TGA".
std::string lowercaseExtension(const std::string& path);
// The folder a path names its file in: "Data/Models" for "Data/Models/a.obj",
// "/" for "/a", and "" for a bare name.
std::string folderOf(const std::string& path);

// A path from the demo's text, which is UTF-8, and back to it. The system's
// own narrow spelling may be another (on Windows the standard library reads a
// narrow path byte by byte), so a path that holds a user's name never goes
// through it.
std::filesystem::path pathFromText(const std::string& utf8);
std::string textOf(const std::filesystem::path& path);
