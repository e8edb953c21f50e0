# A tmux control-mode client for the benchmark runner (sourced by
# bench/run_all.sh after bench/statistics.sh). One tmux server for the run
# (socket $sock); a control-mode client on it sends keys and captures panes
# without starting a process each time, and reports each piece of pane
# output (%output), so that a change is seen as it arrives. The client's
# lines pass through bench/control_stamps, which cuts each %output to its
# pane and the time it arrived: the shell reads a pipe byte by byte, and
# would otherwise see a pane's output only after reading all that came
# before it (a capture of 25 rows takes it several ms).
#
# The runner provides die MESSAGE, $sock, $work (a private directory),
# $control_stamps (the program), and for the panes $gnutime (GNU time, or
# empty) and $limit (seconds a program may run).

# tm_start: the server with an idle session of 80 x 25, and the client.
tm_start() {
  tmux -L "$sock" -f /dev/null new-session -d -s idle -x 80 -y 25 cat ||
    die "tmux does not start"
  coproc TM { tmux -L "$sock" -f /dev/null -C attach -t idle 2>&1 | "$control_stamps"; }
  TM_IN=${TM[1]} TM_OUT=${TM[0]}
  tm display -p ok >/dev/null || die "tmux control client does not answer"
  write_pane_wrapper
}

# tm_stop: ends the client and the server.
tm_stop() {
  [[ -n ${TM_PID:-} ]] && kill "$TM_PID" 2>/dev/null
  tmux -L "$sock" kill-server 2>/dev/null
}

# next_line SECONDS: the control client's next line in $LINE; false if
# none began within SECONDS. A line that has begun is always read whole (a
# timed-out read keeps what it got, and the rest would look like a line).
# The time of a pane's latest output goes into output_at[PANE].
declare -A output_at
next_line() {
  local rest code
  LINE=
  IFS= read -r -t "$1" LINE <&"$TM_OUT"
  code=$?
  if ((code != 0)); then
    ((code > 128)) || die "tmux control client ended"
    [[ -n $LINE ]] || return 1
    IFS= read -r -t 60 rest <&"$TM_OUT" || die "tmux control client broke off a line"
    LINE+=$rest
  fi
  [[ $LINE =~ ^%output\ ([^ ]+)\ ([0-9]+)$ ]] && output_at[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
  return 0
}

# tm COMMAND: sends one command, leaves its reply in $REPLY_TEXT. Replies
# to this client's commands are flagged 1; others (the attach's) are skipped.
tm() {
  printf '%s\n' "$*" >&"$TM_IN"
  local inside=0
  REPLY_TEXT=
  while next_line 60; do
    if ((inside)); then
      case $LINE in "%end "* | "%error "*)
        ((inside == 1)) && { [[ $LINE == %end* ]]; return; }
        inside=0
        continue ;;
      esac
      ((inside == 1)) && REPLY_TEXT+=$LINE$'\n'
    elif [[ $LINE == "%begin "* ]]; then
      [[ $LINE == *" 1" ]] && inside=1 || inside=2
    elif [[ $LINE == "%exit"* ]]; then
      die "tmux control client ended: $LINE"
    fi
  done
  die "tmux control client did not answer"
}

# await_event DEADLINE: waits for the next notification (pane output, a
# pane or session closing); false after DEADLINE (in microseconds).
await_event() {
  local left seconds
  now
  left=$((($1 - NOW) / 1000))
  ((left > 0)) || return 1
  printf -v seconds '%d.%03d' $((left / 1000)) $((left % 1000))
  next_line "$seconds"
}

# await_quiet: waits until no pane has written for 50 ms.
await_quiet() {
  while next_line 0.05; do :; done
}

# capture_until TARGET PREDICATE SECONDS [SINCE]: captures the pane on
# each notification until PREDICATE (given the pane text) holds, and leaves
# in $SEEN when the pane's last output before that capture arrived (if the
# pane wrote nothing since SINCE, by default now, when the first capture was
# asked for); false once the pane is gone or after SECONDS.
capture_until() {
  now
  local deadline=$((NOW + $3 * 1000000)) since=${4:-$NOW} asked=$NOW
  while :; do
    tm capture-pane -p -t "$1" || return 1
    if "$2" "$REPLY_TEXT"; then
      SEEN=$asked
      ((${output_at[$1]:-0} >= since)) && SEEN=${output_at[$1]}
      return 0
    fi
    await_event "$deadline" || return 1
  done
}

# The pane runs the program through this wrapper: it waits on a fifo for the
# start, notes the start time, runs the program (its fd 3 is the result file
# for programs that write their choice to a descriptor) under GNU time and
# timeout, then notes the end time.
write_pane_wrapper() {
  cat >"$work/pane.sh" <<'PANE'
state=$1 gnutime=$2 limit=$3
shift 3
cd "$(cat "$state.dir")" || exit 1
read -r _ <"$state.go"
printf '%s\n' "${EPOCHREALTIME/./}" >"$state.start"
if [[ -n $gnutime ]]; then
  $gnutime -f %M -o "$state.rss" timeout --foreground "$limit" "$@" 3>"$state.fd3"
else
  timeout --foreground "$limit" "$@" 3>"$state.fd3"
fi
printf '%s\n' "${EPOCHREALTIME/./}" >"$state.end"
PANE
}

# launch DIR COMMAND...: a new window of 80 x 25 in the control client's
# session (whose panes' output it reports) running COMMAND in DIR, waiting
# for go; its pane in $session, its state files under $state.
launches=0
launch() {
  local dir=$1
  shift
  state=$work/state/run$((++launches))
  mkdir -p "$work/state"
  printf '%s\n' "$dir" >"$state.dir"
  mkfifo "$state.go"
  session=$(tmux -L "$sock" new-window -d -P -F '#{pane_id}' -t idle: bash "$work/pane.sh" "$state" "$gnutime" "$limit" "$@") ||
    die "tmux new-window failed"
}

# go: starts the program of the last launch.
go() { : >"$state.go"; }
