#include "support/TestSystem.h"

#include <cstdlib>

namespace test_system {

const char* const deviceFile = "/dev/zero";

// A parent reads only the low byte of the status.
int exitStatusSeen(int code) { return code & 0xFF; }

void setEnvironment(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace test_system
