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
# A mutant counts as caught only when a test that failed with it passes again
# on the code put back, in the same run: a test that fails for a reason of its
# own (a flaky neighbour, a broken fixture) never hides a survivor. A unit test
# that failed must fail a second time on the mutant too.
# The Data folder is made again only for a mutation of our generators (tools/)
# that a test of the made Data names (not only the generator's unit tests):
# every other mutant's tests run on the Data the unmutated generator made, as
# making it twice a mutant (with the mutant and back) was most of the list's
# time; a mutation of library code the generator shares names the unit tests
# that exercise that code directly. A test stops at its first failure (the
# mutant is caught then), and so does the run of the named tests.
# On a machine with cores to spare (MUTATION_WORKERS, by default one worker
# for every six cores, at most four) the list is shared among workers, each
# with a copy of the tree and a build of its own made first.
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
# Escapes a test name for a CTest regular expression.
exact() { printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g'; }

# run_list ROOT BUILD LIST JOBS: every mutation of LIST on the tree at ROOT,
# built in BUILD with JOBS jobs; prints a line a mutant, then "survivors: N".
run_list() {
  local root=$1 build=$2 list=$3 jobs=$4 survived=0
  local file text replacement tests started targets verdict failed names again passed_now
  while IFS=$'\t' read -r file text replacement tests; do
    [[ -z $file || $file == \#* ]] && continue
    [[ -z $only || $file =~ $only ]] || continue
    started=$SECONDS
    cp "$root/$file" "$root/$file.orig"
    python3 - "$root/$file" "$text" "$replacement" <<'PY' || { echo "mutation not applicable: $file: $text"; mv "$root/$file.orig" "$root/$file"; survived=$((survived + 1)); continue; }
import sys
path, text, replacement = (a.replace("\\n", "\n") for a in sys.argv[1:4])
source = open(path).read()
if source.count(text) != 1:
    sys.exit(1)
open(path, "w").write(source.replace(text, replacement))
PY
    targets=$(build=$build targets_of "$tests")
    # The generator's own unit tests link its code: the Data it made need not be made again.
    [[ $file == tools/* && $targets != tools_tests ]] && targets+=" demo_data"
    failed=
    # shellcheck disable=SC2086 # the targets are words
    if ! cmake --build "$build" -j"$jobs" --target $targets >/dev/null 2>&1 </dev/null; then
      verdict="DOES NOT BUILD (the mutation tests nothing)"
    # A test that hangs under a mutation is stopped and counts as failing.
    elif (cd "$build" && ctest -R "$tests" -j"$jobs" --timeout 900 --stop-on-failure >/dev/null 2>&1 </dev/null); then
      verdict="SURVIVED"
    else
      failed=$(cut -d: -f2- "$build/Testing/Temporary/LastTestsFailed.log")
      # A unit test (Suite.Case) that failed runs once more on the mutant, at
      # a second's cost: one that passes then failed by chance, not for the
      # mutant. (The program's runs are too long to run twice in the budget.)
      units=$(grep '\.' <<<"$failed" || true)
      if [ -n "$units" ]; then
        names=$(while read -r name; do exact "$name"; echo; done <<<"$units" | paste -sd'|' -)
        rm -f "$build/Testing/Temporary/LastTestsFailed.log"
        (cd "$build" && ctest -R "^($names)\$" -j"$jobs" --timeout 900 >/dev/null 2>&1 </dev/null)
        again=$(cut -d: -f2- "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true)
        # Only the units that failed again and every program run stay.
        failed=$( (grep -v '\.' <<<"$failed" || true; grep -xF -f <(echo "$units") <<<"$again" || true) | sed '/^$/d')
        [ -n "$failed" ] || verdict="SURVIVED: $(tr '\n' ' ' <<<"$units")failed once and passed again on the mutant"
      fi
    fi
    # Put back with a new time stamp, so that the build does not keep the mutant.
    mv "$root/$file.orig" "$root/$file"
    touch "$root/$file"
    if [ -n "$failed" ]; then
      # The failed tests again, on the code put back: only one that passes now caught the mutant.
      names=$(while read -r name; do exact "$name"; echo; done <<<"$failed" | paste -sd'|' -)
      # shellcheck disable=SC2086
      if ! cmake --build "$build" -j"$jobs" --target $targets >/dev/null 2>&1 </dev/null; then
        verdict="SURVIVED: the code put back does not build"
      elif (cd "$build" && ctest -R "^($names)\$" -j"$jobs" --timeout 900 >/dev/null 2>&1 </dev/null); then
        verdict="caught: $(tr '\n' ' ' <<<"$failed")"
      else
        # Those that fail on the code put back too caught nothing.
        again=$(cut -d: -f2- "$build/Testing/Temporary/LastTestsFailed.log")
        passed_now=$(grep -vxF -f <(echo "$again") <<<"$failed" || true)
        if [ -n "$passed_now" ]; then
          verdict="caught: $(tr '\n' ' ' <<<"$passed_now")"
        else
          verdict="SURVIVED: $(tr '\n' ' ' <<<"$failed")fails without the mutation too"
        fi
      fi
    fi
    [[ $verdict == caught* ]] || survived=$((survived + 1))
    echo "$file: '$text' -> '$replacement': $verdict ($((SECONDS - started)) s)"
  done <"$list"
  cmake --build "$build" -j"$jobs" >/dev/null 2>&1
  echo "survivors: $survived"
}

only=${2:-}
cores=$(nproc)
workers=${MUTATION_WORKERS:-$((cores / 6))}
[ "$workers" -gt 4 ] && workers=4
[ "$workers" -lt 1 ] && workers=1
if [ "$workers" = 1 ]; then
  run_list "$root" "$build" "$list" "$cores" | tee "$build/mutations.log"
  survivors=$(sed -n 's/^survivors: //p' "$build/mutations.log")
else
  # Each worker: a copy of the tree (without build folders) and a build of it
  # configured as BUILD_DIR is, its share of the list (every n-th line).
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  jobs=$((cores / workers))
  generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
  options=$(sed -n 's/^\(CMAKE_BUILD_TYPE\|CMAKE_C_COMPILER\|CMAKE_CXX_COMPILER\|MOATLIGHT_[A-Z_]*\):[A-Z]*=\(.*\)$/-D\1=\2/p' "$build/CMakeCache.txt")
  for w in $(seq 1 "$workers"); do
    (
      tree=$scratch/tree-$w
      mkdir -p "$tree"
      tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf -
      # shellcheck disable=SC2086 # the options are words
      cmake -S "$tree" -B "$tree/build" -G "$generator" $options >"$scratch/configure-$w.log" 2>&1 &&
        cmake --build "$tree/build" -j"$jobs" >>"$scratch/configure-$w.log" 2>&1 ||
        { echo "worker $w: its build failed"; tail -20 "$scratch/configure-$w.log"; echo "survivors: 1"; exit; }
      grep -v '^#' "$list" | grep -v '^$' | awk -v n="$workers" -v w="$w" '(NR - 1) % n == w - 1' >"$scratch/list-$w"
      run_list "$tree" "$tree/build" "$scratch/list-$w" "$jobs"
    ) >"$scratch/worker-$w.log" 2>&1 &
  done
  wait
  cat "$scratch"/worker-*.log | grep -v '^survivors: ' | tee "$build/mutations.log"
  survivors=$(cat "$scratch"/worker-*.log | sed -n 's/^survivors: //p' | paste -sd+ - | bc)
fi
echo "$survivors mutation(s) survived; the list took $((SECONDS - began)) s"
[ "$survivors" = 0 ]
