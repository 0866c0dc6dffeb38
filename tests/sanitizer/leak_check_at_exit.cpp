// Linked into every program of the sanitizer build. The sanitizers share one
// exit code: a leak found at exit would end the process with the same status
// as an error, so a leak in the GL driver's generated code (which the suite
// passes over after reading the reports) would turn a test's failure into the
// exit code of that leak, or, with leaks told to exit 0, an address error into
// a success. Here the at-exit check only reports: the process keeps its own
// exit status, an error still ends it with 1, and judge-leaks.sh reads the
// leaks from the reports.
#include <cstdlib>

extern "C" int __lsan_do_recoverable_leak_check();

extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }

namespace {

void reportLeaks() { __lsan_do_recoverable_leak_check(); }

// Registered before main: atexit runs it after every handler registered later,
// the static objects' destructors among them.
[[maybe_unused]] const int registered = std::atexit(reportLeaks);

}  // namespace
