#!/usr/bin/env bash
# All set-up, then the whole test suite. Every GL test starts a private Xvfb
# server of its own (tests/with-xvfb.sh); no test uses the caller's display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
ctest --output-on-failure -j"$(nproc)"
