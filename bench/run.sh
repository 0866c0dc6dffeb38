#!/usr/bin/env bash
# Builds and runs the benchmarks from the build folder on a private Xvfb:
# model loading, start-up (phases, CPU, peak memory) and the frame breakdown,
# whose last line is the frame / floor ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
cd build
export ALSOFT_DRIVERS=null  # no sound device needed, and none of its messages
../tests/with-xvfb.sh ./bench/model_bench
../tests/with-xvfb.sh ./bench/startup_bench
../tests/with-xvfb.sh ./bench/frame_bench
