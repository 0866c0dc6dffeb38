// Linked into every program of the sanitizer build. The sanitizers share one
// exit code: a leak found at exit ends the process with the same status as an
// error. The suite's run (scripts/sanitize.sh) passes over the GL driver's own
// leaks after reading the reports, so there a leak must not change a test's
// exit status: it turns LeakSanitizer's at-exit check off
// (leak_check_at_exit=0), and this check takes its place, reporting the leaks
// without ending the process. An error still ends it with 1. Elsewhere (the
// real-world files, the fuzz targets) the at-exit check stays as it is and a
// leak fails the program.
#include <cstdlib>
#include <cstring>

extern "C" int __lsan_do_recoverable_leak_check();

namespace {

bool atExitCheckTurnedOff() {
    const char* options = std::getenv("LSAN_OPTIONS");
    return options != nullptr && std::strstr(options, "leak_check_at_exit=0") != nullptr;
}

void reportLeaks() {
    if (atExitCheckTurnedOff()) __lsan_do_recoverable_leak_check();
}

// Registered before main: atexit runs it after every handler registered later,
// the static objects' destructors among them.
[[maybe_unused]] const int registered = std::atexit(reportLeaks);

}  // namespace
