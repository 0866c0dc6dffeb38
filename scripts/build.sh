#!/usr/bin/env bash
# Installs the dependencies, configures and builds everything into build/.
# With --demo only the demo, its data and its tools (what scripts/run.sh runs),
# with the packages those need; the tests are built by scripts/test.sh.
# Warnings are errors, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --demo ]; then
  bash scripts/install-deps.sh --run
  # A build folder the tests configured keeps its tests; a new one has none
  # (they need packages the demo does not).
  tests=()
  [ -f build/CMakeCache.txt ] || tests=(-DMOATLIGHT_TESTS=OFF)
  cmake -S . -B build -DMOATLIGHT_WERROR=ON "${tests[@]}" >/dev/null
  cmake --build build -j"$(nproc)" --target moatlight demo_data moatlight-modelinfo man_page
  exit 0
fi
bash scripts/install-deps.sh
cmake -S . -B build -DMOATLIGHT_WERROR=ON -DMOATLIGHT_TESTS=ON >/dev/null
cmake --build build -j"$(nproc)"
