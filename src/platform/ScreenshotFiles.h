#pragma once

#include <ctime>
#include <string>

// Names for screenshots taken with a key: FOLDER/moatlight-YYYYMMDD-HHMMSS.png
// in local time, with "-2", "-3", … added when that name is taken, so that an
// existing file is never overwritten. The name is reserved by creating the
// empty file exclusively; the caller then writes the picture into it.
// Returns the path, or an empty string with the reason in why.
std::string reserveScreenshotFile(const std::string& folder, std::time_t when, std::string& why);
