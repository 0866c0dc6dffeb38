#include "platform/PathUtil.h"

#include <algorithm>

std::string toNativePath(const std::string& path) {
    std::string native = path;
#ifndef _WIN32
    std::replace(native.begin(), native.end(), '\\', '/');
#endif
    return native;
}
