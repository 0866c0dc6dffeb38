#!/usr/bin/env bash
# Reads the sanitizer reports of a test run (one file per process) and fails on
# anything but leaks made by code the GL driver generates at run time: llvmpipe
# compiles shaders to machine code in anonymous memory, so those allocations
# have no module at all ("<unknown module>" in every frame above malloc). Any
# leak with a frame in a named module (ours, a library, the driver's own file
# when not suppressed) and any other report fails.
# Usage: judge-leaks.sh REPORT_DIR
set -u
dir=$1
shopt -s nullglob
reports=("$dir"/*)
[ ${#reports[@]} -eq 0 ] && { echo "sanitizers: no report"; exit 0; }
bad=0
passed_over=0
for report in "${reports[@]}"; do
  verdict=$(awk '
    /^(Direct|Indirect) leak of/ { inleak = 1; jit = 1; next }
    inleak && /^ *#0 / { next }
    inleak && /^ *#[0-9]+ / { if ($0 !~ /\(<unknown module>\)/) jit = 0; next }
    inleak && /^$/ { if (!jit) foreign++; else generated++; inleak = 0; next }
    /ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer)|runtime error:/ { other++ }
    END {
      if (inleak) { if (!jit) foreign++; else generated++ }
      printf "%d %d %d\n", foreign + 0, generated + 0, other + 0
    }' "$report")
  read -r foreign generated other <<<"$verdict"
  if [ "$foreign" -gt 0 ] || [ "$other" -gt 0 ]; then
    # The start of each report that fails the run, where a reader of a cut log sees it.
    echo "sanitizers: $report: $other errors, $foreign leaks outside generated code:" >&2
    head -n 80 "$report" >&2
    bad=1
  elif [ "$generated" -gt 0 ]; then
    passed_over=$((passed_over + 1))
  fi
done
echo "sanitizers: ${#reports[@]} reports; $passed_over hold only leaks in the GL driver's generated code, passed over"
exit $bad
