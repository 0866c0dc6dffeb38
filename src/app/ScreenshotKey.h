#pragma once

#include <string>

// The screenshot key: the finished frame (read just before its swap) goes to
// screenshots/moatlight-YYYYMMDD-HHMMSS.png beside camera.dat, and the message
// log says where. Returns the path written, or an empty string.
std::string saveScreenshotOfFrame(int width, int height);
