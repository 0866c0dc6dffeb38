#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# in build-fuzz, shared with the fuzz targets) and runs the whole suite. The
# sanitizers write their reports to files; tests/sanitizer/judge-leaks.sh then
# fails the run on any error and on any leak outside the GL driver's generated
# code. Usage: scripts/sanitize.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${MOATLIGHT_FUZZ_BUILD:-$root/build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "sanitize: clang++ is not installed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOATLIGHT_SANITIZE=ON -DMOATLIGHT_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)"

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="detect_leaks=1:log_path=$reports/report:detect_stack_use_after_return=1"
# Leaks are judged after the run (judge-leaks.sh): each program reports them at
# exit and keeps its own exit status (tests/sanitizer/leak_check_at_exit.cpp
# takes the place of the check this turns off).
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:leak_check_at_exit=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/report"
export TEST_TIME_SCALE=4
# The generator's bytes are the same on every run (the quick tier checks it):
# under the sanitizers a second generation of the whole tree would run the
# same code again, for minutes on two cores.
export GTEST_FILTER=-ContentAgain.SameBytesOnEveryRun
status=0
# Each file of the demo cut and replaced by random bytes is read under the
# sanitizers below; missing and empty files reach no parser. The long run
# measures memory, which the sanitizers change; their leak check covers it.
# The interactive run types keys at the window with xdotool and waits for their
# answers; at this build's frame times that depends on the machine's load (it
# passed alone, and missed F3 with another build beside it), so its keys run
# here through --press in the GL debug test instead. The GL debug run goes over
# the whole flight here; its quick sample would only repeat part of it.
(cd "$build" && ctest --output-on-failure -j2 \
  -E "program_hostile|program_long_run|program_interactive|program_gl_debug_sample" "$@") ||
  status=1
HOSTILE_VARIANTS="half random" "$root/tests/with-xvfb.sh" "$root/tests/e2e/hostile_data.sh" "$build/moatlight" \
  "$build/Data" "$build/camera.dat" "" 2 | tail -n 1 || status=1
bash "$root/tests/sanitizer/judge-leaks.sh" "$reports" || status=1
exit $status
