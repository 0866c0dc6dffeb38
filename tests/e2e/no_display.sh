#!/usr/bin/env bash
# Without a display the demo must not go on into GL: a clear message on
# standard error and exit code 999 (seen by the shell as 999 mod 256 = 231).
set -u
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT

DISPLAY=:31999 "$program" >/dev/null 2>"$err"
status=$?
if [ "$status" != 231 ]; then
  echo "expected exit status 231 (999), got $status" >&2
  exit 1
fi
if ! grep -q "Error: " "$err"; then
  echo "expected an error message on standard error, got:" >&2
  cat "$err" >&2
  exit 1
fi
echo "no display: '$(tail -n 1 "$err")', status 231 (999)"
