#!/usr/bin/env bash
# Every file the demo loads, one at a time, missing, empty, cut to half its
# size, replaced by random bytes of the same size, by a FIFO nobody writes
# and by a link to /dev/zero. The demo must end by
# itself, never by a signal or a hang: with 0 where it can go on, with 999
# (231 as the shell sees it) and the file named where it cannot. A missing or
# garbled file is always named on standard error.
# HOSTILE_VARIANTS limits the variants (the sanitizer run reads only the cut
# and random files, which are what reach the parsers). HOSTILE_SAMPLE names a
# file of "FILE VARIANT" lines to run instead of the whole matrix (the quick
# tier's sample: tests/e2e/hostile_sample.txt).
# Usage: hostile_data.sh MOATLIGHT DATA_DIR CAMERA_DAT [PROBE] [JOBS]
set -u
. "$(dirname "$0")/lib.sh"
# Each case runs in a shell of its own (xargs): the paths resolved, the
# variables exported.
binary=$program
data=$(cd "$data" && pwd -P)
camera=$(cd "$(dirname "$camera")" && pwd -P)/$(basename "$camera")
jobs=${5:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail_shows=

# The files, as paths below the working folder.
(cd "$data/.." && find -L Data -type f ! -name .generated | sort) >"$work/files"
echo camera.dat >>"$work/files"

# A working folder of links to the real data; each case copies it and
# replaces its one file.
while read -r f; do
  mkdir -p "$work/template/$(dirname "$f")"
  if [ "$f" = camera.dat ]; then ln -s "$camera" "$work/template/$f"; else ln -s "$data/${f#Data/}" "$work/template/$f"; fi
done <"$work/files"

run_case() {
  local file=$1 variant=$2 dir
  dir=$(mktemp -d "$work/case.XXXXXX")
  cp -a "$work/template/." "$dir/"
  local source target="$dir/$file"
  source=$(readlink "$target")
  rm "$target"
  local size
  size=$(stat -L -c %s "$source")
  case $variant in
    missing) ;;
    empty) : >"$target" ;;
    half) head -c $((size / 2)) "$source" >"$target" ;;
    random) head -c "$size" /dev/urandom >"$target" ;;
    fifo) mkfifo "$target" ;;
    devzero) ln -s /dev/zero "$target" ;;
  esac
  # A run that could not even reach the X server says nothing about the file:
  # it is tried again (seen once in two hundred runs on a loaded machine). So
  # is a run ended by SIGINT, SIGTERM or SIGHUP: the demo never sends these
  # (traced: on a damaged effect it ends by exit_group(999) and its model trials
  # by exit_group(0)), so they come from outside, from whoever interrupts the
  # test run; a case interrupted three times is reported as such.
  local attempt status
  for attempt in 1 2 3; do
    (cd "$dir" && timeout -k 5 $((60 * ${TEST_TIME_SCALE:-1})) "$binary" --windowed --frames 2 --quality low >"$dir/out" 2>"$dir/err")
    status=$?
    if ! grep -q "Failed to open display" "$dir/err" && [ "$status" != 130 ] && [ "$status" != 143 ] &&
      [ "$status" != 129 ]; then
      break
    fi
    sleep 1
  done
  local verdict=ok name
  name=$(basename "$file")
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then
    verdict="HANG"
  elif [ "$status" = 130 ] || [ "$status" = 143 ] || [ "$status" = 129 ]; then
    verdict="INTERRUPTED FROM OUTSIDE (SIGNAL $((status - 128))) THREE TIMES"
  elif [ "$status" -gt 128 ] && [ "$status" -le 192 ]; then
    verdict="SIGNAL $((status - 128))"
  elif [ "$status" != 0 ] && [ "$status" != 231 ]; then
    verdict="EXIT $status"
  elif [ "$variant" = missing ] && ! grep -qF "$name" "$dir/err"; then
    verdict="MISSING, NOT NAMED"
  elif [[ $file == Data/CG/include/* ]] && [ "$variant" != missing ]; then
    # Garbled shared code shows where it is used: the effects that include it
    # fail to compile, and each is named.
    [ "$status" = 231 ] && grep -qF "Could not load the effect" "$dir/err" || verdict="INCLUDE NOT REPORTED"
  elif [ "$status" = 231 ] && ! grep -qF "$name" "$dir/err"; then
    verdict="999 WITHOUT NAMING THE FILE"
  elif [ "$variant" != half ] && ! grep -qF "$name" "$dir/err"; then
    verdict="NOT NAMED"
  fi
  printf '%-48s %-8s exit %-4s %s\n' "$file" "$variant" "$status" "$verdict"
  if [ "$verdict" != ok ]; then
    sed 's/^/    /' "$dir/err" | grep -v "ALSA\|AL lib" | head -n 8
  fi
  rm -rf "$dir"
}
export -f run_case
export work data camera binary

cases() {
  if [ -n "${HOSTILE_SAMPLE:-}" ]; then
    grep -v '^#' "$HOSTILE_SAMPLE"
    return
  fi
  while read -r file; do
    for variant in ${HOSTILE_VARIANTS:-missing empty half random fifo devzero}; do echo "$file $variant"; done
  done <"$work/files"
}
if [ -n "${HOSTILE_SAMPLE:-}" ]; then
  # A sample that names a file the demo no longer reads would test nothing.
  while read -r file variant; do
    grep -qxF "$file" "$work/files" || fail "hostile sample: the demo reads no file $file"
  done < <(grep -v '^#' "$HOSTILE_SAMPLE")
fi
cases | xargs -P "$jobs" -n 2 bash -c 'run_case "$0" "$1"' >"$work/report"

sort "$work/report" | grep -v "^    "
failures=$(grep -c -v -E " ok$|^    " "$work/report")
cases=$(grep -c -v "^    " "$work/report")
[ "$failures" = 0 ] || fail "--- $failures of $cases cases failed:
$(grep -v " ok$" "$work/report")"
echo "all $cases cases ended cleanly"
