#pragma once

#include <string>

// What the tests need that each system spells its own way.
namespace test_system {

// A name that opens a device, never a regular file.
extern const char* const deviceFile;

// The status a parent sees when a child calls exit(code).
int exitStatusSeen(int code);

// Sets a variable of this process's environment, for the libraries it loads too.
void setEnvironment(const std::string& name, const std::string& value);

}  // namespace test_system
