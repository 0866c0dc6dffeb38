#!/usr/bin/env bash
# Makes each mutation of mutations.txt in turn (a small plausible bug in the
# source), builds, runs the tests named for it and expects at least one to
# fail; the source is put back after each. A mutation that survives names a
# behaviour whose tests check shapes rather than values. The tests run with
# their usual rights, so a mutation must not be able to harm anything outside
# a test's folder: one that deleted its output file once took /dev/full with
# it when run as root.
#   tests/mutations/check.sh [BUILD_DIR [FILE_REGEX]]   (after a build; minutes)
# FILE_REGEX limits the run to the mutations of the files it matches;
# MUTATIONS names another list. A mutation whose text is no longer in its file
# fails the run with its name: the list is kept true as the code moves. Only
# the programs the named tests run are built for each mutation.
# Each line of mutations.txt: FILE, TEXT, REPLACEMENT and CTEST_REGEX separated
# by tabs (no field empty: tabs in a row count as one); \n in TEXT and
# REPLACEMENT is a line break.
# The Data folder is made again only for a mutation of our generators (tools/):
# every other mutant's tests run on the Data the unmutated generator made, as
# making it twice a mutant (with the mutant and back) was most of the list's
# time; a mutation of library code the generator shares names the unit tests
# that exercise that code directly. A test stops at its first failure (the
# mutant is caught then), and so does the run of the named tests.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
list=${MUTATIONS:-$(dirname "$0")/mutations.txt}
survivors=0
# The build targets of the programs that the tests matching a regex run: the
# files of the build folder their commands name (a target is named as its file).
targets_of() {
  (cd "$build" && ctest -R "$1" --show-only=json-v1) | python3 -c '
import json, os, sys
build = sys.argv[1]
names = set()
for test in json.load(sys.stdin)["tests"]:
    for word in test.get("command", []):
        if word.startswith(build + "/") and os.path.isfile(word) and os.access(word, os.X_OK):
            names.add(os.path.basename(word))
print(" ".join(sorted(names)))' "$build"
}
export GTEST_FAIL_FAST=1
began=$SECONDS
# A list that no longer fits the code fails at once, not after every mutant ran.
if ! python3 - "$root" "$list" "${2:-}" <<'PY'; then
import re, sys
root, path, only = sys.argv[1:4]
stale = []
for line in open(path):
    line = line.rstrip("\n")
    if not line or line.startswith("#"):
        continue
    fields = re.split(r"\t+", line)
    if only and not re.search(only, fields[0]):
        continue
    text = fields[1].replace("\\n", "\n")
    if open(f"{root}/{fields[0]}").read().count(text) != 1:
        stale.append(f"mutation not applicable: {fields[0]}: {fields[1]}")
print("\n".join(stale))
sys.exit(1 if stale else 0)
PY
  echo "the mutation list no longer fits the code"
  exit 1
fi
while IFS=$'\t' read -r file text replacement tests; do
  [[ -z $file || $file == \#* ]] && continue
  [[ -z ${2:-} || $file =~ ${2:-} ]] || continue
  started=$SECONDS
  cp "$root/$file" "$root/$file.orig"
  python3 - "$root/$file" "$text" "$replacement" <<'PY' || { echo "mutation not applicable: $file: $text"; mv "$root/$file.orig" "$root/$file"; survivors=$((survivors + 1)); continue; }
import sys
path, text, replacement = (a.replace("\\n", "\n") for a in sys.argv[1:4])
source = open(path).read()
if source.count(text) != 1:
    sys.exit(1)
open(path, "w").write(source.replace(text, replacement))
PY
  targets=$(targets_of "$tests")
  [[ $file == tools/* ]] && targets+=" demo_data"
  # shellcheck disable=SC2086 # the targets are words
  if ! cmake --build "$build" -j"$(nproc)" --target $targets >/dev/null 2>&1 </dev/null; then
    verdict="DOES NOT BUILD (the mutation tests nothing)"
    survivors=$((survivors + 1))
  # A test that hangs under a mutation is stopped and counts as failing.
  elif (cd "$build" && ctest -R "$tests" -j"$(nproc)" --timeout 900 --stop-on-failure >/dev/null 2>&1 </dev/null); then
    verdict="SURVIVED"
    survivors=$((survivors + 1))
  else
    verdict="caught: $(cut -d: -f2 "$build/Testing/Temporary/LastTestsFailed.log" | tr '\n' ' ')"
  fi
  # Put back with a new time stamp, so that the build does not keep the mutant.
  mv "$root/$file.orig" "$root/$file"
  touch "$root/$file"
  echo "$file: '$text' -> '$replacement': $verdict ($((SECONDS - started)) s)"
done <"$list"
cmake --build "$build" -j"$(nproc)" >/dev/null 2>&1
echo "$survivors mutation(s) survived; the list took $((SECONDS - began)) s"
[ "$survivors" = 0 ]
