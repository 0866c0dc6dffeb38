#include "support/TestSystem.h"

#include <cstdlib>

namespace test_system {

// The null device answers to its name in every folder.
const char* const deviceFile = "NUL";

// A process's exit code is a whole 32-bit number.
int exitStatusSeen(int code) { return code; }

void setEnvironment(const std::string& name, const std::string& value) {
    _putenv_s(name.c_str(), value.c_str());
}

}  // namespace test_system
