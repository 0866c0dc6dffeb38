#!/usr/bin/env bash
# Installs the dependencies, configures and builds everything into build/.
# Warnings are errors, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DMOATLIGHT_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
