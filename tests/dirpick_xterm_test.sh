#!/bin/bash
# dirpick in a real xterm under Xvfb, with keys and clicks from xdotool:
# xterm sends Alt as the 8-bit meta character unless asked for Esc and the
# key, and its clicks are real mouse reports. After each run xterm's modes
# (its answers to DECRQM) for mouse reporting, SGR reports, Alt as Esc and
# the alternate screen are as they were before, and so are the tty modes.
# Skipped (77) only where Xvfb cannot run.
#
# usage: dirpick_xterm_test.sh path/to/dirpick
set -u
DIRPICK=$(realpath "$1")
export DIRPICK
source "$(dirname "$0")/lib/testing.sh"

for tool in Xvfb xterm xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

xvfb=
at_exit '[ -n "$xvfb" ] && kill "$xvfb"'
at_exit 'pkill -P $$ xterm'

# A display of its own: Xvfb picks a free number and writes it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.err" &
xvfb=$!
xvfb_settled() { [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; }
wait_until xvfb_settled
if [ ! -s "$work/display" ]; then
  if kill -0 "$xvfb" 2>/dev/null; then
    fail "Xvfb runs but names no display"
    finish_test
  fi
  echo "SKIP: Xvfb cannot run here: $(head -c 300 "$work/xvfb.err")"
  exit 77
fi
export DISPLAY=:$(cat "$work/display")

export TZ=UTC LC_ALL=C.UTF-8
# c:\work holds a.txt, b.txt and the directories one and two; two holds in2.txt.
mkdir -p "$work/c/work/one" "$work/c/work/two" "$work/state"
for f in a.txt b.txt two/in2.txt; do printf 'text\n' >"$work/c/work/$f"; done
export DOSDRIVES="C=$work/c"

# What xterm runs: the modes before, dirpick, its exit code, the modes
# after; each mode as DECRQM answers it, "1000;2$" for reset, "1000;1$"
# for set. xterm closes when it ends.
cat >"$work/inner.sh" <<'INNER'
state=$1
modes() {
  local mode answer all=
  stty raw -echo
  for mode in 1000 1006 1036 1049; do
    printf '\033[?%s$p' "$mode" >/dev/tty
    IFS= read -r -d y -t 10 answer </dev/tty
    all+="${answer#*[?]} "
  done
  stty "$saved"
  printf '%s\n' "$all"
}
saved=$(stty -g)
modes >"$state.before"
"$DIRPICK" -o 'c:\r.txt' 2>"$state.stderr"
echo $? >"$state.exit"
modes >"$state.after"
stty -g >"$state.stty"
[ "$(cat "$state.stty")" = "$saved" ] || echo "tty modes changed" >>"$state.stderr"
: >"$state.done"
INNER

# start NAME [XTERM OPTIONS...]: an xterm of 80 x 25 running dirpick in
# c:\work; returns once the dialog is drawn, the pointer over the window.
start() {
  run=$1
  shift
  rm -f "$work/c/r.txt"
  (cd "$work/c/work" && exec xterm -b 0 -geometry 80x25 "$@" -l -lf "$work/state/$run.log" \
    -e bash "$work/inner.sh" "$work/state/$run") &
  xterm_pid=$!
  window=$(timeout 60 xdotool search --sync --pid "$xterm_pid" | head -1)
  [ -n "$window" ] || { fail "$run: no xterm window"; return 1; }
  drawn() { grep -q Cancel "$work/state/$run.log" 2>/dev/null; }
  wait_until drawn || { fail "$run: no dialog"; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$window")"
  cell_width=$((WIDTH / 80))
  cell_height=$((HEIGHT / 25))
  # Keys go to the window under the pointer: there is no window manager.
  xdotool mousemove --window "$window" 5 5
}

# click COLUMN ROW: the left button, in the middle of that cell.
click() {
  xdotool mousemove --window "$window" $((($1 - 1) * cell_width + cell_width / 2)) \
    $((($2 - 1) * cell_height + cell_height / 2)) click 1
}

# finish RESULT: dirpick ended with 0 and that result; the modes after are
# the modes before.
finish() {
  local done_file=$work/state/$run.done
  wait_until test -e "$done_file" || { fail "$run: dirpick did not end"; return; }
  local code
  code=$(cat "$work/state/$run.exit")
  [ "$code" = 0 ] || fail "$run: exit code $code: $(cat "$work/state/$run.stderr")"
  [ -s "$work/state/$run.stderr" ] && fail "$run: $(cat "$work/state/$run.stderr")"
  [ "$(od -An -c <"$work/c/r.txt")" = "$(printf '%s\r\n' "$1" | od -An -c)" ] ||
    fail "$run: result [$(od -An -c <"$work/c/r.txt")], not $1"
  [ "$(cat "$work/state/$run.after")" = "$(cat "$work/state/$run.before")" ] ||
    fail "$run: modes before [$(cat "$work/state/$run.before")], after [$(cat "$work/state/$run.after")]"
}

# Alt-P, Down, Down, Enter enters the second directory of the Path list
# (after ..), Alt-O chooses its file: xterm as it comes, and with
# metaSendsEscape already on, which stays on.
for meta in false true; do
  if start "alt-keys-$meta" -xrm "XTerm*metaSendsEscape: $meta"; then
    xdotool key --delay 30 alt+p Down Down Return alt+o
    finish 'c:\work\two\in2.txt'
    expected="1000;2$ 1006;2$ 1036;$([ $meta = true ] && echo 1 || echo 2)$ 1049;2$ "
    [ "$(cat "$work/state/alt-keys-$meta.before")" = "$expected" ] ||
      fail "alt-keys-$meta: modes before [$(cat "$work/state/alt-keys-$meta.before")], not [$expected]"
  fi
done

# A click on the File list's second row moves its cursor there; a click on
# OK chooses it; a double click on a Path row enters it.
if start clicks; then
  click 10 5
  click 50 19
  finish 'c:\work\b.txt'
fi
if start double-click; then
  xdotool mousemove --window "$window" $((59 * cell_width)) $((5 * cell_height + cell_height / 2)) \
    click --repeat 2 --delay 60 1
  xdotool key alt+o
  finish 'c:\work\two\in2.txt'
fi

finish_test
