#!/usr/bin/env bash
# Builds and runs the benchmarks from the build folder on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
cd build
../tests/with-xvfb.sh ./bench/model_bench
../tests/with-xvfb.sh ./bench/frame_bench
