# Sourced by the test scripts.  `logged NAME COMMAND...` runs the command with
# its output going to build-logs/NAME.log; only when it fails is that output
# shown (the last 200 lines), and the script then stops with its status.
logged() {
  local name=$1
  shift
  mkdir -p build-logs
  local log="build-logs/$name.log" status=0
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED ($status): $* (output in $log, last lines below)"
    tail -n 200 "$log"
    exit "$status"
  fi
}

# `summarised_ctest ARGS...` runs ctest with the output of every failing test
# and the closing summary, without a line for each test that passed.
summarised_ctest() {
  local status=(0 0)
  ctest "$@" 2>&1 | grep -v -E '^ *Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' ||
    status=("${PIPESTATUS[@]}")
  return "${status[0]}"
}
