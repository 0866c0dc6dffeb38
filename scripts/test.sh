#!/usr/bin/env bash
# All set-up, then the tests. Every GL test starts a private Xvfb server of its
# own (tests/with-xvfb.sh); no test uses the caller's display.
#   scripts/test.sh          the quick tier: every unit test, the reference
#                            frames and the end-to-end runs, with the hostile
#                            files, the long run and the GL debug run sampled
#   scripts/test.sh --unit   only the unit tests, for a development loop
#   scripts/test.sh --deep   the deep tier: the whole hostile-data matrix, the
#                            long run and the GL debug run over the flight (CI
#                            runs it after the quick tier, then the sanitizers)
# The ten slowest tests of the run are listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1:-} in
  "") selection=(-LE deep) ;;
  --unit) selection=(-L unit) ;;
  --deep) selection=(-L deep) ;;
  *) echo "usage: scripts/test.sh [--unit | --deep]" >&2; exit 2 ;;
esac
bash scripts/build.sh
cd build
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --output-on-failure -j"$(nproc)" "${selection[@]}" | tee "$log" || status=$?
echo "The slowest tests:"
# awk reads the whole list: a reader that stopped after ten lines (head) would
# end sort with SIGPIPE once the list outgrows one write, and pipefail would
# make that the script's exit status.
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/p' "$log" | sort -rn |
  awk 'NR <= 10 { printf "  %8.2f s  %s\n", $1, $2 }'
exit $status
