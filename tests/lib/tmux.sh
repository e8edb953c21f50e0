# Sourced after testing.sh by the tests that run programs in tmux panes:
# a private tmux server, since other people run tmux tests on the same
# machine, killed when the script exits; the helpers for the pane of the
# session named by $session; and the watch that lets a wait on that pane
# end as soon as nothing more can happen in it.
#
# tm ARGS...: tmux on the private server.
# new_pane NAME [OPTIONS...] [COMMAND]: a new detached session NAME of
# 80 x 25 (OPTIONS such as -x 100 change that), now $session.
# pane: the pane's text; pane_shows TEXT: the pane shows TEXT somewhere.
# keys KEY...: tmux send-keys to the pane.

sock=$(basename "$0" .sh)-$$
tm() { tmux -L "$sock" "$@"; }
at_exit 'tm kill-server 2>/dev/null'
session=
# The server stays when its last session ends: by default it exits then, and
# a new-session that reaches it while it exits fails ("server exited
# unexpectedly").
new_pane() {
  session=$1
  shift
  tm -f /dev/null new-session -d -s "$session" -x 80 -y 25 "$@" \; set-option -s exit-empty off
}
pane() { tm capture-pane -p -t "$session"; }
pane_shows() { pane | grep -qF -- "$1"; }
keys() { tm send-keys -t "$session" "$@"; }

# The watch: the pane of $session is still for good when it has gone, or
# when for 2 s its text, colours and cursor stayed the same while no
# process on its terminal ran (each one sleeping, its CPU time unchanged)
# or waited for a timer that ends within the wait (a sleep of less than
# 60 s): a program waiting for a key, or the shell or the long sleep that
# holds the pane after the program ended. Nothing then changes until the
# test acts again.
stillness_reset() {
  still_signature=
  still_since=
  still_sampled=${EPOCHREALTIME/./}
}
still_for_good() {
  [[ -n $session ]] || return 1
  local now=${EPOCHREALTIME/./}
  ((now - still_sampled >= 250000)) || return 1
  still_sampled=$now
  local signature
  signature=$(pane_activity) || return 0
  if [[ $signature != "$still_signature" ]]; then
    still_signature=$signature
    still_since=$now
    return 1
  fi
  ((now - still_since >= 2000000))
}
# pane_activity: what changes while anything happens in the pane; fails
# when the pane is gone. A process running (state R or D) or in a short
# sleep makes it new each time.
pane_activity() {
  local tty pid stat fields command
  tty=$(tm display-message -p -t "$session" '#{pane_tty} #{pane_dead}' 2>/dev/null) || return 1
  [[ $tty == *' 0' ]] || return 1
  tm capture-pane -p -e -t "$session" || return 1
  tm display-message -p -t "$session" '#{cursor_x},#{cursor_y},#{cursor_flag}'
  for pid in $(ps -t "${tty% *}" -o pid=); do
    { stat=$(<"/proc/$pid/stat") && command=$(tr '\0' ' ' <"/proc/$pid/cmdline"); } 2>/dev/null || continue
    read -r -a fields <<<"${stat##*) }"
    # fields[0] is the state, fields[11] and [12] the CPU time.
    [[ ${fields[0]} == [RD] ]] && echo "running $EPOCHREALTIME"
    [[ $command =~ ^sleep\ ([0-9]+)(\.[0-9]*)?\ $ ]] && ((BASH_REMATCH[1] < 60)) && echo "timer $EPOCHREALTIME"
    echo "$pid ${fields[11]} ${fields[12]}"
  done
}

# fail_in_pane MESSAGE...: fail, and show the pane as it is.
fail_in_pane() {
  fail "$@"
  pane | sed 's/^/  | /' >&2
}
