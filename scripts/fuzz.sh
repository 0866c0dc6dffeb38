#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 60) on its corpus and reports
# executions and findings. Needs clang (libFuzzer); builds the targets in
# build-fuzz with AddressSanitizer and UndefinedBehaviorSanitizer.
# New inputs that reach new code are kept in build-fuzz/corpus/TARGET; a
# crash is written to build-fuzz/findings/TARGET and fails the run.
# FUZZ_SEED and FUZZ_RUNS fix the random seed and cap the executions, so that a
# short run (CI's smoke run) does the same work on every machine.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(tga obj effect font sound_list camera_path model)

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (apt-get install clang libclang-rt-14-dev)" >&2
  exit 2
fi
build=${MOATLIGHT_FUZZ_BUILD:-$root/build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOATLIGHT_SANITIZE=ON -DMOATLIGHT_FUZZ=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

export MOATLIGHT_EFFECT_INCLUDES=$root/data/CG/include
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/fuzz/lsan.supp}
status=0
printf '%-12s %12s %10s  %s\n' target executions corpus result
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings"
  log=$build/fuzz-$target.log
  # Each target reads into a private folder of its own, removed afterwards.
  limits=(-max_total_time="$seconds")
  [ -n "${FUZZ_SEED:-}" ] && limits+=(-seed="$FUZZ_SEED")
  [ -n "${FUZZ_RUNS:-}" ] && limits+=(-runs="$FUZZ_RUNS")
  # Assimp asks for 2.9 GB on some damaged DirectX files, inside the trial
  # import's child process, where it cannot hurt the demo: let the child have it
  # instead of counting it as a finding.
  [ "$target" = model ] && limits+=(-malloc_limit_mb=4096)
  # Each target writes its inputs into a private temporary folder, removed afterwards.
  tmp=$(mktemp -d)
  if (cd "$build" && TMPDIR=$tmp "$build/tests/fuzz/fuzz_$target" "${limits[@]}" -rss_limit_mb=2048 \
      -timeout=10 -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "$root/tests/fuzz/corpus/$target") >"$log" 2>&1; then
    result=clean
  else
    result="FINDING (see $log and $findings)"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  printf '%-12s %12s %10s  %s\n' "$target" "$runs" "$(ls "$corpus" | wc -l)" "$result"
  rm -rf "$tmp"
done
exit $status
