# Helpers shared by the end-to-end scripts: start the demo, wait for its lines.

# Waits only bound a hang; a slow build (the sanitizers make every frame several
# times slower) stretches them by TEST_TIME_SCALE.
time_scale=${TEST_TIME_SCALE:-1}

# wait_for_line FILE TEXT SECONDS: succeeds once FILE holds TEXT.
wait_for_line() {
  local file=$1 text=$2 seconds=$(($3 * time_scale)) waited=0
  while ! grep -qF -- "$text" "$file" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -ge $((seconds * 5)) ]; then
      echo "timed out waiting for '$text'; output so far:" >&2
      cat "$file" >&2
      return 1
    fi
  done
}

# wait_for_exit PID SECONDS: sets exit_status, or fails when the process hangs.
# Must run in the shell that started PID (not in a command substitution).
wait_for_exit() {
  local pid=$1 seconds=$(($2 * time_scale)) waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -ge $((seconds * 5)) ]; then
      echo "process $pid did not end in ${seconds}s" >&2
      kill -9 "$pid" 2>/dev/null
      return 1
    fi
  done
  wait "$pid"
  exit_status=$?
}

# expect_in_order FILE LINE...: every line appears, each after the one before.
expect_in_order() {
  local file=$1
  shift
  local last=0 line number
  for line in "$@"; do
    number=$(grep -nxF -- "$line" "$file" | head -n 1 | cut -d: -f1)
    if [ -z "$number" ]; then
      echo "missing line '$line' in:" >&2
      cat "$file" >&2
      return 1
    fi
    if [ "$number" -le "$last" ]; then
      echo "line '$line' is out of order in:" >&2
      cat "$file" >&2
      return 1
    fi
    last=$number
  done
}
