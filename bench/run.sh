#!/usr/bin/env bash
# Builds and runs the benchmarks from the build folder on a private Xvfb:
# model loading, start-up at high and at low (phases, CPU, peak memory), the frame breakdown,
# whose last line is the frame / floor ratio, and the timedemo of the whole
# flight at each preset with its worst frame against the median (a frame that
# stalls shows as a large ratio; above 3 is flagged).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
cd build
export ALSOFT_DRIVERS=null  # no sound device needed, and none of its messages
../tests/with-xvfb.sh ./bench/model_bench
../tests/with-xvfb.sh ./bench/startup_bench high
../tests/with-xvfb.sh ./bench/startup_bench low
../tests/with-xvfb.sh ./bench/frame_bench
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
for run in "high 1.0" "medium 1.0" "low 0.1"; do
  set -- $run
  ../tests/with-xvfb.sh ./moatlight --windowed --quality "$1" --step "$2" --benchmark "$csv" 2>/dev/null |
    awk -v preset="$1" -v step="$2" '
      / mean / { mean = $2 } /^  median/ { median = $2 } /95th pct/ { p95 = $3 } / worst / { worst = $2 }
      /worst\/median/ { ratio = $2; at = $0; sub(/.*\(/, "(", at) }
      END { printf "flight at %s (step %s s): mean %s ms, median %s, p95 %s, worst %s %s, worst/median %s%s\n",
              preset, step, mean, median, p95, worst, at, ratio, (ratio > 3 ? "  STALL: above 3" : "") }'
  # The first frame also compiles every effect's programs (start-up's last
  # phase): the flight's own stalls show in the frames after it.
  tail -n +4 "$csv" | cut -d, -f1,3 | sort -t, -k2 -g |
    awk -F, '{ ms[NR] = $2; frame[NR] = $1 }
      END { median = ms[int((NR + 1) / 2)]
            printf "  after the first frame: worst %.2f ms (frame %d), worst/median %.2f%s\n", ms[NR], frame[NR],
                   ms[NR] / median, (ms[NR] > 3 * median ? "  STALL: above 3" : "") }'
done
# What a GPU machine pays on the CPU: Mesa's no-op driver runs the GL front end
# and the demo but draws nothing.
../tests/with-xvfb.sh env GALLIUM_NOOP=1 ./moatlight --windowed --quality high --step 0.1 --benchmark 2>/dev/null |
  awk '/ mean / { mean = $2 } /^  median/ { median = $2 } /95th pct/ { p95 = $3 } / worst / { worst = $2 }
    END { printf "CPU per frame at high (no-op driver, step 0.1 s): mean %s ms, median %s, p95 %s, worst %s%s\n",
            mean, median, p95, worst, (mean > 2.0 ? "  ABOVE 2.0 ms" : "") }'
