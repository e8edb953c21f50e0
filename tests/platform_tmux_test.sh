#!/usr/bin/env bash
# The platform's terminal in tmux (80 x 25, UTF-8): the demo's frame and
# texts appear as CP437 glyphs at their places and in their colours, keys
# arrive as DOS codes, a resize is survived, and after every way out (q, a
# runtime error, Ctrl-C, SIGTERM, SIGHUP, SIGINT, other signals that end a
# process) the pane shows what it showed before, with the cursor, colours
# and tty modes as they were; and a plain line written before the screen
# starts shows glyphs, not raw bytes.
# Usage: platform_tmux_test.sh path/to/platform_demo
set -euo pipefail
demo=$(realpath "$1")
export LANG=C.UTF-8 LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/testing.sh"
source "$(dirname "$0")/lib/tmux.sh"

# pane_shows [-x] TEXT: the pane shows the text; with -x, a whole line that
# is the text (trailing blanks do not count).
pane_shows() {
  local whole=()
  if [[ $1 == -x ]]; then
    whole=(-x)
    shift
  fi
  pane | sed 's/ *$//' | grep -qF "${whole[@]}" -- "$1"
}
# wait_for [-x] TEXT: waits until the pane shows the text.
wait_for() { wait_until pane_shows "$@" || fail_in_pane "the pane never showed: ${!#}"; }

ln -s "$demo" "$work/demo"
new_pane demo -c "$work" "bash --norc --noprofile"
keys "PS1='$ '; ulimit -c 0" Enter

# Types the demo's command line under a marker, records the pane, then
# starts the demo and waits for its screen.
start_demo() {
  rm -f "$work/after.stty"
  keys "clear; echo 'screen before the $1 run'; stty -g >before.stty" Enter
  wait_for "screen before the $1 run"
  # Typed only at the prompt: text typed earlier is echoed once by the tty
  # and again by the shell's line editor.
  wait_for -x '$'
  keys "./demo; echo EXIT=\$?; stty -g >after.stty"
  wait_for "stty -g >after.stty"
  pane | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/before.txt"
  keys Enter
  # Its first row, then its last one, drawn after the others.
  wait_for "Platform demo"
  wait_for "q quits, e ends with a runtime error"
}

# After the demo ended: the pane is the recorded one followed by the
# expected lines (the exit code last), and the terminal is as it was.
expect_given_back() {
  local run=$1
  shift
  wait_until test -s "$work/after.stty" || fail "$run: the demo did not end"
  local lines
  lines=$(wc -l <"$work/before.txt")
  # The shell wrote the last line before it ran stty; the pane may show it
  # only later.
  wait_until line_is $((lines + $#)) "${!#}" || fail "$run: line $((lines + $#)) is not '${!#}'"
  pane >"$work/after.txt"
  head -n "$lines" "$work/after.txt" | diff "$work/before.txt" - >&2 ||
    fail "$run: the screen before is not back"
  local expected
  for expected in "$@"; do
    lines=$((lines + 1))
    [[ $(sed -n "${lines}p" "$work/after.txt") == "$expected" ]] ||
      fail "$run: line $lines is not '$expected'"
  done
  [[ $(tm display -p '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
    fail "$run: alternate screen still on or cursor hidden"
  if tm capture-pane -e -p | grep -q $'\e\\['; then
    fail "$run: colours left over"
  fi
  cmp -s "$work/before.stty" "$work/after.stty" || fail "$run: tty modes not restored"
}

# The glyph at a 1-based column and row of the pane.
glyph_at() {
  local line
  line=$(pane | sed -n "$2p")
  printf '%s' "${line:$(($1 - 1)):1}"
}
glyph_is() { [[ $(glyph_at "$1" "$2") == "$3" ]]; }
# line_is ROW TEXT: the pane's row (1-based) is the text.
line_is() { [[ $(pane | sed -n "$1p") == "$2" ]]; }

demo_pid() {
  pane | sed -n 's/^  PID \([0-9][0-9]*\).*/\1/p'
}

# --- Glyphs, colours and keys; q ends the run normally.
start_demo normal
while read -r column row expected; do
  wait_until glyph_is "$column" "$row" "$expected" ||
    fail "glyph at $column,$row is '$(glyph_at "$column" "$row")', not '$expected'"
done <<'PLACES'
2 2 ╔
3 2 ═
41 2 ╗
2 3 ║
41 3 ║
2 8 ╚
41 8 ╝
4 4 ┌
5 4 ─
20 4 ┐
4 5 │
4 7 └
20 7 ┘
26 5 ←
22 6 ░
23 6 ▒
24 6 ▓
25 6 █
26 6 é
27 6 ☺
28 6 ⌂
30 6 |
PLACES
glyph_is 29 6 " " || fail "byte 0 is not shown as a blank"
[[ $(pane | sed -n 3p) == " ║  Platform demo"*"║" ]] || fail "title row"
tm capture-pane -e -p | sed -n 3p | grep -qF $'\e[93m\e[44mPlatform demo' ||
  fail "yellow on blue title"
tm capture-pane -e -p | sed -n 5p | grep -qF $'\e[90m\e[47mgrey box' ||
  fail "attribute 120 is not dark grey on light grey"
if pane | grep -q $'\e'; then fail "a raw Esc reached the pane"; fi

count=0
# Sends the keys (tmux key names, or -H and hex bytes) and waits for the codes.
key() {
  local codes=$1
  shift
  count=$((count + 1))
  keys "$@"
  wait_for -x "  Key $count: $codes"
}
key "0 72" Up
key "0 80" Down
key "0 75" Left
key "0 77" Right
key "0 71" Home
key "0 79" End
key "0 73" PPage
key "0 81" NPage
key "0 83" DC
key "0 59" F1
key "0 15" BTab
key "0 33" M-f
key "0 25" M-p
key "0 32" M-d
key "0 24" M-o
key "0 46" M-c
key "27" Escape
key "13" Enter
key "9" Tab
key "1" C-a
key "62" ">"
key "130" "é"
key "0 72" -H 1b 4f 41      # Esc O A
key "0 71" -H 1b 5b 31 7e   # Esc [ 1 ~
key "0 71" -H 1b 5b 48      # Esc [ H
key "0 79" -H 1b 5b 46      # Esc [ F
key "0 79" -H 1b 5b 34 7e   # Esc [ 4 ~
key "0 59" -H 1b 5b 31 31 7e  # Esc [ 1 1 ~
key "0 33" -H 1b 46         # Esc F
key "0 3" C-Space           # NUL: Ctrl-@, and the next byte is a key of its own
key "24" C-x
key "0 59" -H 1b 4f 32 50   # Esc O 2 P: Shift-F1 as F1
# Unknown sequences give no key, not Alt-O and letters: the next key
# shown is the a, counted as the first key after them.
key "97" -H 1b 4f 45 1b 4f 32 5a 61   # Esc O E, Esc O 2 Z, a
keys q
expect_given_back normal "EXIT=0"

# --- A runtime error: the report comes after the screen is back.
start_demo error
keys e
expect_given_back error "Runtime error 101 at demo." "EXIT=101"

# --- Ctrl-C is the break.
start_demo ctrl-c
keys C-c
expect_given_back ctrl-c "EXIT=255"

# --- Signals. TERM, HUP and INT end with an exit code; the others that end
# a process end it by the signal itself, as the shell's report shows.
for signal in TERM:143 HUP:129 INT:255 "QUIT:131:Quit" "ALRM:142:Alarm clock" \
  "USR1:138:User defined signal 1" "RTMIN:162:Real-time signal 0"; do
  IFS=: read -r name code report <<<"$signal"
  start_demo "SIG$name"
  pid=$(demo_pid)
  [[ -n $pid ]] || fail "no PID shown"
  kill -s "$name" "$pid"
  if [[ -n $report ]]; then
    expect_given_back "SIG$name" "$report" "EXIT=$code"
  else
    expect_given_back "SIG$name" "EXIT=$code"
  fi
done

# --- Resizing: smaller than the screen, then larger; the demo goes on and
# everything is drawn again.
start_demo resize
count=0
tm resize-window -x 30 -y 8
keys Up   # read while the key row is off the pane
count=$((count + 1))
tm resize-window -x 100 -y 30
key "0 80" Down
wait_until glyph_is 41 8 "╝" && wait_until glyph_is 2 2 "╔" || fail "not redrawn after resize"
keys q
wait_for "EXIT=0"
wait_for -x '$'

# --- A plain line written to the terminal before the screen starts shows
# glyphs too, not raw bytes.
keys "clear; ./demo \$'caf\\x82-\\x1b[31m-\\x01'; echo EXIT=\$?" Enter
wait_for "Platform demo"
keys q
wait_for "EXIT=0"
wait_for -x "café-←[31m-☺"

finish_test
