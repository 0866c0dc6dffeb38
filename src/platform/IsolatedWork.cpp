/*
 * Keeps the table of works that a child process can look up by name.
 */
#include "platform/IsolatedRun.h"

#include <map>

namespace {
// Built on first use, so registering during static initialisation works too.
std::map<std::string, NamedWork>& works() {
    static std::map<std::string, NamedWork> registered;
    return registered;
}
}  // namespace

void registerIsolatedWork(const std::string& name, NamedWork work) { works()[name] = work; }

NamedWork findIsolatedWork(const std::string& name) {
    const auto found = works().find(name);
    return found != works().end() ? found->second : nullptr;
}
