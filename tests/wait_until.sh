# Sourced by the end-to-end tests: they wait for the state they need, never
# for a fixed time, since what takes milliseconds alone can take seconds in
# a sanitizer build on a loaded machine with two cores.

# wait_until COMMAND...: runs the command every 0.05 s until it succeeds;
# returns 1 if it still fails after 60 s. The command runs anew each time,
# so a condition on the pane must be a function, not an argument already
# expanded: wait_until shows 4 5 text, not wait_until test "$(row 4)" = text.
wait_until() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# not COMMAND...: true when the command fails; for wait_until.
not() { ! "$@"; }
