# Sourced by every end-to-end test script: failures, a temporary work
# directory, and waiting for a state.
#
# fail MESSAGE...: reports one failure on standard error; the script goes
# on, so that one run tells every fault, and finish_test ends it with 1.
# finish_test: ends the script: with 1 and the number of failures after any
# failure, else with 0.
# work: a new temporary directory, removed when the script exits, after the
# commands that at_exit COMMAND registered have run (latest first).

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish_test() {
  if ((failures)); then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  exit 0
}

exit_commands=()
at_exit() { exit_commands=("$1" "${exit_commands[@]}"); }
run_exit_commands() {
  local command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
  rm -rf "$work"
}
work=$(mktemp -d)
trap run_exit_commands EXIT

# wait_until COMMAND...: runs the command every 0.05 s until it succeeds;
# returns 1 if it still fails after 60 s. The tests wait for the state they
# need, never for a fixed time, since what takes milliseconds alone can take
# seconds in a sanitizer build on a loaded machine with two cores. The
# command runs anew each time, so a condition on a pane must be a function,
# not an argument already expanded: wait_until shows 4 5 text, not
# wait_until test "$(row 4)" = text.
#
# A wait also ends early, after one more run of the command, when
# still_for_good says that what it waits for can no longer come (tmux.sh
# says so of a pane whose programs have ended or sit idle), so that a fault
# fails in seconds rather than after the deadline. stillness_reset starts
# that watch afresh for each wait.
wait_until() {
  local deadline=$((SECONDS + 60))
  stillness_reset
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    if still_for_good; then
      "$@"
      return
    fi
    sleep 0.05
  done
}
stillness_reset() { :; }
still_for_good() { false; }

# not COMMAND...: true when the command fails; for wait_until.
not() { ! "$@"; }
