#include "platform/HugePages.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

void restartWithHugePages(char** argv) {
    std::ifstream modeFile("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream mode;
    mode << modeFile.rdbuf();
    const char* before = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables = tunablesForHugePages(mode.str(), before);
    if (!tunables) return;
    const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    // By its own path, not /proc/self/exe: the process keeps its name.
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        path[length] = '\0';
        execv(path, argv);
    }
    // Not started again: run on as started, with ordinary pages.
    if (kept) {
        setenv("GLIBC_TUNABLES", kept->c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}
