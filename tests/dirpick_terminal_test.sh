#!/bin/bash
# dirpick and the terminal it runs in, in tmux panes: the mouse (SGR reports
# sent into the pane), the mouse modes switched off again after every way
# out, a terminal too small for the dialog (the notice, Esc, a resize that
# brings the dialog back as it was), and a dumb terminal, refused before the
# screen starts.
#
# usage: dirpick_terminal_test.sh path/to/dirpick
set -u
DIRPICK=$(realpath "$1")
source "$(dirname "$0")/lib/testing.sh"
source "$(dirname "$0")/lib/tmux.sh"

export TZ=UTC LANG=C.UTF-8
# c:\work holds a.txt, b.txt and the directories one and two; two holds in2.txt.
mkdir -p "$work/c/work/one" "$work/c/work/two" "$work/state"
for f in a.txt b.txt two/in2.txt; do printf 'text\n' >"$work/c/work/$f"; done
export DOSDRIVES="C=$work/c"

# The pane's mouse modes as tmux keeps them: any reporting, and SGR's form.
mouse_modes() { tm display -p -t "$session" '#{mouse_any_flag}#{mouse_sgr_flag}'; }
mouse_modes_are() { [ "$(mouse_modes)" = "$1" ]; }
exited() { [ -e "$work/state/$session.exit" ]; }
exit_code() { cat "$work/state/$session.exit"; }
result() { od -An -c <"$work/c/r.txt" | tr -s ' '; }
# An SGR mouse report: sgr BUTTON COLUMN ROW [m]; M presses, m releases.
report() { printf '\e[<%s;%s;%s%s' "$1" "$2" "$3" "${4:-M}"; }
sgr() { keys -l "$(report "$@")"; }

# start NAME WIDTH HEIGHT [ENV...]: a pane of that size running dirpick in
# c:\work with the result in c:\r.txt; its exit code goes into a file, then
# the pane stays.
start() {
  session=$1
  local width=$2 height=$3
  shift 3
  rm -f "$work/c/r.txt" "$work/state/$session.exit"
  new_pane "$session" -x "$width" -y "$height" -c "$work/c/work" \
    env "$@" bash -c 'ulimit -c 0; "$1" -o "c:\\r.txt" 2>"$2.stderr"; echo $? >"$2.exit"; exec sleep 600' \
    - "$DIRPICK" "$work/state/$session"
}

# dialog_up: the dialog is drawn, with its mouse modes on.
dialog_up() {
  wait_until pane_shows 'Cancel' || fail_in_pane "$session: no dialog"
  wait_until mouse_modes_are 11 || fail "$session: mouse modes [$(mouse_modes)] while the dialog runs"
}

# ended CODE: dirpick ended with CODE and left no mouse mode on.
ended() {
  wait_until exited || { fail_in_pane "$session: dirpick did not end"; return; }
  [ "$(exit_code)" = "$1" ] || fail "$session: exit code $(exit_code), not $1"
  mouse_modes_are 00 || fail "$session: mouse modes [$(mouse_modes)] left on"
  tm kill-session -t "$session"
}

# ---------------------------------------------------------------- the mouse
# The File list's rows start in row 4, the Path list's text in column 52.
start click 80 25
dialog_up
sgr 0 60 6          # the Path list's third row, two
sgr 0 60 6 m
wait_until pane_shows '│┌File───' || fail_in_pane "click: the File list still has the focus"
pane_shows '┐╔Path═══' || fail_in_pane "click: the Path list has not the focus"
wait_until pane_shows '║    two                  ║' || fail "click: two is not the Path cursor"
sgr 0 55 4          # its highlighted row: Enter
sgr 0 55 4 m
wait_until pane_shows 'Open - c:\work\two' || fail_in_pane "click: two not entered"
sgr 64 10 10        # the wheel over the File list: focus there, nothing to move
sgr 0 10 4          # in2.txt, highlighted: chooses
ended 0
[ "$(result)" = "$(printf 'c:\\work\\two\\in2.txt\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "click: result [$(result)]"

# A double click on a File row chooses it; a click on Cancel cancels.
start double 80 25
dialog_up
keys -l "$(report 0 10 5; report 0 10 5 m; report 0 10 5; report 0 10 5 m)"
ended 0
[ "$(result)" = "$(printf 'c:\\work\\b.txt\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "double click: result [$(result)]"
start cancel-click 80 25
dialog_up
sgr 0 58 20
ended 0
[ -e "$work/c/r.txt" ] && [ ! -s "$work/c/r.txt" ] || fail "Cancel clicked: result [$(result)]"

# ---------------------------------------------------------------- every way out
# Keys, a break, and signals: the mouse modes are off again after each.
# (Usage errors come before the screen starts; runtime errors and out of
# memory leave through the same routine as EndProcess.)
for way in Enter Escape C-c; do
  start "key-$way" 80 25
  dialog_up
  keys "$way"
  if [ "$way" = C-c ]; then ended 255; else ended 0; fi
done
for signal in TERM:143 HUP:129 QUIT:131; do
  IFS=: read -r name code <<<"$signal"
  start "signal-$name" 80 25
  dialog_up
  pkill -"$name" -P "$(tm display -p -t "$session" '#{pane_pid}')" || fail "SIG$name: no dirpick to signal"
  ended "$code"
done

# Job control, under a shell that has it: stopped, the modes are off; in
# the foreground again, on; the end leaves them off.
new_pane stop -c "$work/c/work" env PS1='$ ' bash --norc --noprofile -i
keys "$DIRPICK -o 'c:\\r.txt'" Enter
dialog_up
kill -TSTP "$(pgrep -P "$(tm display -p -t "$session" '#{pane_pid}')")"
wait_until pane_shows 'Stopped' || fail_in_pane "job control: dirpick did not stop"
mouse_modes_are 00 || fail "stopped: mouse modes [$(mouse_modes)]"
keys fg Enter
wait_until mouse_modes_are 11 || fail "in the foreground again: mouse modes [$(mouse_modes)]"
keys Escape
wait_until mouse_modes_are 00 || fail "job control: mouse modes [$(mouse_modes)] left on"
keys 'echo EXIT=$?' Enter
wait_until pane_shows 'EXIT=0' || fail_in_pane "job control: dirpick did not end with 0"

# ---------------------------------------------------------------- too small
# At 60 x 20 the notice shows instead of the dialog, with the two sizes;
# keys other than Esc do nothing, and Esc cancels.
notice_shows() { pane_shows 'it needs 80 x 25,' && pane_shows "and has $1."; }
start small 60 20
wait_until notice_shows '60 x 20' || fail_in_pane "small: no notice"
pane_shows 'Cancel' && fail "small: the dialog shows beside the notice"
mouse_modes_are 11 || fail "small: mouse modes [$(mouse_modes)]"
keys Down Tab Enter
sgr 0 58 20
sleep 0.3
exited && fail "small: a key other than Esc acted"
keys Escape
ended 0
[ -e "$work/c/r.txt" ] && [ ! -s "$work/c/r.txt" ] || fail "small: result [$(result)]"

# Made large enough, the dialog shows as it was; made small again, the
# notice; then the dialog again, its state kept.
start grow 60 20
wait_until notice_shows '60 x 20' || fail_in_pane "grow: no notice"
keys Down
tm resize-window -t "$session" -x 80 -y 25
wait_until pane_shows '║ a.txt ' || fail_in_pane "grow: no dialog after the resize"
keys Down
wait_until pane_shows '║ b.txt ' || fail_in_pane "grow: Down does not move the cursor"
tm resize-window -t "$session" -x 79 -y 30
wait_until notice_shows '79 x 30' || fail_in_pane "grow: no notice when narrower"
tm resize-window -t "$session" -x 100 -y 30
wait_until pane_shows '║ b.txt ' || fail_in_pane "grow: the dialog is not as it was"
keys Enter
ended 0
[ "$(result)" = "$(printf 'c:\\work\\b.txt\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "grow: result [$(result)]"

# ---------------------------------------------------------------- a dumb terminal
# Refused with one line before the screen starts: the pane holds only it,
# the tty modes are as they were, exit code 1.
for term in TERM=dumb TERM= -uTERM; do
  session=dumb-${term//[=-]/}
  rm -f "$work/state/$session.exit" "$work/c/r.txt"
  new_pane "$session" -c "$work/c/work" env "$term" bash -c \
    'stty -g >"$2.before"; "$1" -o "c:\\r.txt" 2>"$2.stderr"; echo $? >"$2.exit";
     stty -g >"$2.after"; exec sleep 600' - "$DIRPICK" "$work/state/$session"
  ended 1
  stderr=$(cat "$work/state/$session.stderr")
  case $term in
    TERM=dumb) message='dirpick: TERM=dumb: the terminal cannot show the screen' ;;
    *) message='dirpick: TERM is not set: the terminal cannot show the screen' ;;
  esac
  [ "$stderr" = "$message"$'\r' ] || fail "$term: standard error [$stderr]"
  [ -e "$work/c/r.txt" ] && [ ! -s "$work/c/r.txt" ] || fail "$term: result file [$(result)]"
  cmp -s "$work/state/$session.before" "$work/state/$session.after" || fail "$term: tty modes changed"
done
# With no terminal at all the keys come from standard input, as before.
(cd "$work/c/work" && printf '\r' | TERM=dumb timeout 60 setsid -w "$DIRPICK" -o 'c:\r.txt' >"$work/state/out" 2>&1)
code=$?
[ "$code" = 0 ] || fail "no terminal, TERM=dumb: exit code $code: $(head -c 300 "$work/state/out")"
[ "$(result)" = "$(printf 'c:\\work\\a.txt\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "no terminal, TERM=dumb: result [$(result)]"

finish_test
