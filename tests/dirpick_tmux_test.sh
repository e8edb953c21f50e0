#!/bin/bash
# dirpick end to end: usage errors through the binary, and the dialog in a
# tmux pane of 80 x 25 over a fixture tree mapped as drives C and D.
#
# usage: dirpick_tmux_test.sh path/to/dirpick
set -u
DIRPICK=$(realpath "$1")
export DIRPICK
source "$(dirname "$0")/lib/testing.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/memory_limits.sh"

export TZ=UTC

# Fixture: c:\work holds notes.txt, readme.txt and src\main.c; d:\ dfile.txt.
mkdir -p "$work/c/work/src" "$work/d" "$work/state"
for f in c/work/notes.txt c/work/readme.txt c/work/src/main.c d/dfile.txt; do
  printf 'some text\n' >"$work/$f"
  touch -d '1996-02-02 09:05:58' "$work/$f"
done
head -c 5000 /dev/zero >"$work/c/work/readme.txt"
touch -d '1996-02-02 09:05:58' "$work/c/work/readme.txt"
export DOSDRIVES="C=$work/c,D=$work/d:DATA"
export LANG=C.UTF-8
# c:\rs, made here so that it has not changed for seconds when its
# case near the end runs: "long dir a" and two long-named files.
mkdir -p "$work/c/rs/long dir a"
: >"$work/c/rs/long name a.txt"
: >"$work/c/rs/long name b.txt"

# ---------------------------------------------------------------- usage errors
# The usage text as dirpick -? prints it (picker_settings_test holds its
# words); every usage error must print the same.
usage=$("$DIRPICK" '-?' </dev/null; printf x)
usage=${usage%x}
[[ $usage == $'usage:  dirpick [options] required\r\n'*$'\r\n' ]] || fail "dirpick -? printed [$usage]"

# check_usage MESSAGE ARGS...: exit code 1, MESSAGE (if any) and the usage
# text on standard output, nothing on standard error, no result file.
check_usage() {
  local message=$1
  shift
  local expected=$usage
  [ -n "$message" ] && expected=$(printf '%s\r\n' "$message"; printf x) && expected=${expected%x}$usage
  local out rc
  out=$(cd "$work/c/work" && "$DIRPICK" "$@" 2>"$work/state/stderr" </dev/null; echo "rc=$?")
  rc=${out##*rc=}
  out=${out%rc=*}
  [ "$rc" = 1 ] || fail "dirpick $* exited $rc, not 1"
  [ "$out" = "$expected" ] || fail "dirpick $*: wrong output: $(printf '%s' "$out" | head -c 200 | od -c | head -5)"
  [ -s "$work/state/stderr" ] && fail "dirpick $*: wrote to stderr: $(cat "$work/state/stderr")"
  [ -e "$work/c/work/out" ] && fail "dirpick $*: created the result file"
  rm -f "$work/c/work/out"
}
check_usage ""
check_usage "" -o out -?
check_usage "-o requires a filename" -o
check_usage "-m requires an integer" -o out -m 0
check_usage "unknown parameter: -O" -O out
check_usage "-o is required" -t title
check_usage "could not write to nodir\\out" -o 'nodir\out'
# A pattern that holds a path would list another directory than the one
# every chosen path is built on.
for pattern in 'src\*.*' '..\w*.*' 'src/*.c' 'c:*.*'; do
  check_usage "-i pattern holds a path" -o out -i "$pattern"
done

# ---------------------------------------------------------------- keys from a pipe
# Without a terminal the keys come from standard input. An Esc that ends the
# input cancels (exit 0, empty result); only then is the end a break (255).
# Unknown sequences there choose nothing either.
# piped KEYS CODE RESULT: printf KEYS into dirpick; exit CODE; result RESULT.
piped() {
  local rc
  rm -f "$work/c/piped.txt"
  (cd "$work/c/work" && printf "$1" | timeout 60 setsid -w "$DIRPICK" -o 'c:\piped.txt' >/dev/null 2>&1)
  rc=$?
  [ "$rc" = "$2" ] || fail "piped keys '$1': exit code $rc, not $2"
  [ "$(od -An -c <"$work/c/piped.txt")" = "$(printf "$3" | od -An -c)" ] ||
    fail "piped keys '$1': result [$(od -An -c <"$work/c/piped.txt")]"
}
piped '\033' 0 ''
piped '\033OE\033O2P\033O5Z\0\030\0.\033' 0 ''
piped '\033OE\r' 0 'c:\\work\\notes.txt\r\n'
piped '' 255 ''

# The printer as the result file, through a fake lp that, as the real one,
# queues the job at the end of its input and refuses an empty one with a
# complaint: a cancel queues nothing and is a success, a choice prints the
# path line.
mkdir -p "$work/bin"
cat >"$work/bin/lp" <<'LP'
#!/bin/sh
cat >"$LPJOB.in"
[ -s "$LPJOB.in" ] || { echo 'lp: No file in print request.' >&2; exit 1; }
mv "$LPJOB.in" "$LPJOB"
LP
chmod +x "$work/bin/lp"
while read -r keys job; do
  rm -f "$work/state/job" "$work/state/job.in"
  (cd "$work/c/work" && printf "$keys" | PATH="$work/bin:$PATH" LPJOB="$work/state/job" \
    timeout 60 setsid -w "$DIRPICK" -o lpt1 >/dev/null 2>"$work/state/stderr")
  rc=$?
  [ "$rc" = 0 ] || fail "-o lpt1, keys '$keys': exit code $rc: $(cat "$work/state/stderr")"
  [ -s "$work/state/stderr" ] && fail "-o lpt1, keys '$keys': standard error has: $(cat "$work/state/stderr")"
  if [ "$job" = - ]; then
    [ -e "$work/state/job" ] && fail "-o lpt1, keys '$keys': a job was queued"
  else
    [ "$(od -An -c <"$work/state/job")" = "$(printf "$job" | od -An -c)" ] ||
      fail "-o lpt1, keys '$keys': job [$(od -An -c <"$work/state/job")]"
  fi
done <<'CASES'
\033 -
\033OE\r c:\\work\\notes.txt\r\n
CASES

# ---------------------------------------------------------------- the dialog
# The pane runs this wrapper: it fills the screen, waits for the go-ahead,
# runs dirpick in c:\work, keeps its exit code and then stays quiet, so
# that the pane afterwards can be compared with the pane before.
cat >"$work/wrapper.sh" <<'WRAPPER'
state=$1
shift
cd "$(dirname "$(dirname "$state")")/c/work" || exit 99
for i in $(seq 1 12); do printf 'before line %d \033[1;33mcolour\033[0m text\n' "$i"; done
printf 'prompt> '
: >"$state.ready"
while [ ! -e "$state.go" ]; do sleep 0.05; done
# Signals ignored as a caller ignores them (trap '' TERM, nohup).
[ -n "${IGNORED_SIGNALS:-}" ] && trap '' $IGNORED_SIGNALS
if [ -n "${MEMLIMIT:-}" ]; then
  # In c:\many under a memory limit, the errors kept apart from the pane.
  (cd ../many && touch . && ulimit -v "$MEMLIMIT" && exec taskset -c "$ONE_CORE" "$DIRPICK" "$@" 2>"$state.stderr")
elif [ -n "${ERRORS_APART:-}" ]; then
  # Also the shell's own report of a signal that ended dirpick.
  exec 2>"$state.stderr"
  "$DIRPICK" "$@"
else
  "$DIRPICK" "$@"
fi
echo $? >"$state.exit"
exec sleep 600
WRAPPER

pane_with_colours() { tm capture-pane -p -e -t "$session"; }
cursor() { tm display-message -p -t "$session" '#{cursor_x},#{cursor_y}'; }

# row N (1-based) of the pane; cells COLUMN.. LEN (1-based) of a row text.
row() { pane | sed -n "${1}p"; }
cells() {
  local text=$1
  printf '%s' "${text:$(($2 - 1)):$3}"
}

# Conditions to wait for. shows ROW COLUMN TEXT: the row's cells from
# COLUMN are TEXT.
shows() { [ "$(cells "$(row "$1")" "$2" "${#3}")" = "$3" ]; }
pane_is() { [ "$(pane_with_colours)" = "$1" ]; }
cursor_is() { [ "$(cursor)" = "$1" ]; }

# expect_cells WHAT ROW COLUMN TEXT: the row comes to show TEXT from COLUMN.
expect_cells() {
  wait_until shows "$2" "$3" "$4" && return
  fail_in_pane "$session: $1: row $2 is [$(row "$2")]"
}

# settle: waits until two captures of the pane a moment apart agree and
# keeps that pane in $settled, so that a snapshot never holds half an update.
settle() {
  settled=$(pane_with_colours)
  wait_until settled_again || fail "$session: the pane does not settle"
}
settled_again() {
  sleep 0.1
  local now
  now=$(pane_with_colours)
  [ "$now" = "$settled" ] && return
  settled=$now
  return 1
}

# start_pane NAME ARGS...: a pane running dirpick ARGS (under the memory
# limit MEMLIMIT when set, with the drives of DOSDRIVES); returns once
# dirpick was started. Leaves the pane
# before in $before, its cursor in $before_cursor.
start_pane() {
  session=$1
  shift
  state="$work/state/$session"
  new_pane "$session" \
    env MEMLIMIT="${MEMLIMIT:-}" ERRORS_APART="${ERRORS_APART:-}" DOSDRIVES="$DOSDRIVES" \
    IGNORED_SIGNALS="${IGNORED_SIGNALS:-}" ONE_CORE="${ONE_CORE:-}" \
    PATH="${PANE_PATH:-$PATH}" LPJOB="${LPJOB:-}" bash "$work/wrapper.sh" "$state" "$@"
  wait_until test -e "$state.ready" || { fail "$session: the wrapper did not start"; return 1; }
  wait_until pane_shows 'prompt>' || { fail "$session: no start screen"; return 1; }
  wait_until cursor_is 8,12 || { fail "$session: the cursor is at $(cursor), not after the prompt"; return 1; }
  before=$(pane_with_colours)
  before_cursor=$(cursor)
  : >"$state.go"
}

# start_dialog NAME ARGS...: start_pane, then waits until the dialog is
# shown down to its bottom right corner.
start_dialog() {
  start_pane "$@" || return 1
  wait_until pane_shows 'Open - ' || { fail_in_pane "$session: no dialog"; return 1; }
  wait_until shows 21 75 '┘' || { fail_in_pane "$session: the dialog is not drawn whole"; return 1; }
}

# finish_dialog CODE: dirpick exited with CODE and the pane is as before.
finish_dialog() {
  wait_until test -s "$state.exit" || { fail_in_pane "$session: dirpick did not end"; return 1; }
  local code
  code=$(cat "$state.exit")
  [ "$code" = "$1" ] || fail "$session: exit code $code, not $1"
  wait_until pane_is "$before" ||
    fail "$session: the pane differs after the exit: $(diff <(printf '%s\n' "$before") <(pane_with_colours))"
  wait_until cursor_is "$before_cursor" || fail "$session: cursor at $(cursor), was at $before_cursor"
}

# result_is TEXT: the result file holds exactly TEXT (printf form).
result_is() {
  local want
  want=$(printf "$1" | od -An -c)
  local got
  got=$(od -An -c <"$work/c/out.txt")
  [ "$got" = "$want" ] || fail "$session: result file holds [$got], not [$want]"
}

# Dates at the ends of the DOS range, and one inside it next to each end:
# before 1980 is 1980-01-01 00:00, after 2107 is 2107-12-31 23:59.
mkdir -p "$work/c/dates"
for stamp in '1979-12-31 23:59:59' '1980-06-15 12:34:56' '2107-06-15 12:34:56' '2108-01-01 00:00:00'; do
  : >"$work/c/dates/y${stamp:0:4}.txt"
  touch -d "$stamp" "$work/c/dates/y${stamp:0:4}.txt"
done
if start_dialog dates -o 'c:\out.txt' -p 'c:\dates'; then
  while IFS='|' read -r at_row text; do
    expect_cells "dates" "$at_row" 5 "$text"
  done <<'CELLS'
4|y1979.txt    1980-01-01 00:00
5|y1980.txt    1980-06-15 12:34
6|y2107.txt    2107-06-15 12:34
7|y2108.txt    2107-12-31 23:59
CELLS
  keys Escape
  finish_dialog 0
fi

# The dialog's cells, then Down and Enter choose the second file.
if start_dialog choose -o "c:\\out.txt"; then
  while IFS='|' read -r what at_row at_column text; do
    expect_cells "$what" "$at_row" "$at_column" "$text"
  done <<'CELLS'
top line|2|2|┌Open - c:\work─
top right corner|2|75|┐
bottom left corner|21|2|└
bottom right corner|21|75|┘
File caption, focused|3|3|╔File
Path caption|3|47|┌Path
first file row|4|5|notes.txt    1996-02-02 09:05         0k
second file row|5|5|readme.txt   1996-02-02 09:05         4k
path row ..|4|52|..
path row src|5|52|src
drive row C|14|48|C:
drive row C, its size|14|70|M
drive row D|15|48|D: data
OK button|19|47|┌OK──────┐
Cancel button|19|57|┌Cancel──┐
CELLS
  [ -e "$work/c/out.txt" ] && [ ! -s "$work/c/out.txt" ] || fail "result file not created empty"
  keys Down
  expect_cells "Down did not move the cursor" 4 5 'readme.txt   1996-02-02 09:05         4k'
  keys Enter
  finish_dialog 0
  result_is 'c:\\work\\readme.txt\r\n'
fi

# Into src, choose there.
if start_dialog browse -o "c:\\out.txt"; then
  keys M-p End Enter
  wait_until pane_shows 'Open - c:\work\src' || fail "browse: not in c:\\work\\src: [$(row 2)]"
  keys M-f Enter
  finish_dialog 0
  result_is 'c:\\work\\src\\main.c\r\n'
fi

# Another drive, with the vi keys.
if start_dialog drive -o "c:\\out.txt" -v; then
  keys M-d j Enter
  wait_until pane_shows 'Open - d:\' || fail "drive: not on d:\\: [$(row 2)]"
  keys M-o
  finish_dialog 0
  result_is 'd:\\dfile.txt\r\n'
fi

# The terminal's other keys: paging, Home and End, Shift-Tab, keys that do
# nothing, and Space on Cancel.
if start_dialog keys -o "c:\\out.txt"; then
  keys End
  expect_cells "End" 4 5 'readme.txt'
  keys Home
  expect_cells "Home" 4 5 'notes.txt'
  keys PgDn
  expect_cells "PgDn" 4 5 'readme.txt'
  keys PgUp Tab Tab BTab
  expect_cells "Shift-Tab" 3 47 '╔Path'
  expect_cells "PgUp" 4 5 'notes.txt'
  keys Down
  expect_cells "Down on Path" 4 52 'src'
  settle
  unchanged=$settled
  keys F1 Left Right DC '?' C-b C-f C-d
  keys BTab BTab
  expect_cells "Shift-Tab to Cancel" 19 57 '╔Cancel'
  keys Tab Tab
  expect_cells "Tab back to Path" 3 47 '╔Path'
  wait_until pane_is "$unchanged" || fail "keys without an action changed the dialog"
  keys BTab BTab Space
  finish_dialog 0
  result_is ''
fi

# Sequences the keys do not know, and NUL (Ctrl-@, Ctrl-Space) followed by
# bytes that would be Alt-O and Alt-C as scan codes, do nothing: the dialog
# stays open and still takes keys.
if start_dialog unknown -o "c:\\out.txt"; then
  settle
  unchanged=$settled
  keys -H 1b 4f 45            # keypad 5 in application mode
  keys -H 1b 4f 32 50         # Shift-F1 on some terminals
  keys -H 1b 4f 32 5a 1b 4f 35 61  # Esc O with unknown finals
  keys C-Space C-x
  keys C-Space .
  keys Down
  expect_cells "Down after them" 4 5 'readme.txt'
  keys Up
  wait_until pane_is "$unchanged" || fail "unknown: keys without an action changed the dialog"
  [ -e "$state.exit" ] && fail "unknown: dirpick ended"
  keys Escape
  finish_dialog 0
  result_is ''
fi

# A signal in mid-dialog: the terminal is given back first, then dirpick ends
# as the signal's default would, or with 143 and 129 for TERM and HUP.
for signal in QUIT:131 ALRM:142 USR1:138 TERM:143 HUP:129 RTMIN:162; do
  IFS=: read -r name code <<<"$signal"
  if ERRORS_APART=1 start_dialog "sig$name" -o 'c:\out.txt'; then
    pid=$(pgrep -P "$(tm display-message -p -t "$session" '#{pane_pid}')" -x dirpick)
    [ -n "$pid" ] && kill -s "$name" "$pid" || fail "sig$name: no dirpick to signal"
    finish_dialog "$code"
    result_is ''
  fi
done

# The same with the printer as the result file, through the fake lp: the
# terminal is given back and the job cancelled, whichever handler takes the
# signal, so lp never sees the end of its (empty) input.
for signal in QUIT:131 TERM:143; do
  IFS=: read -r name code <<<"$signal"
  rm -f "$work/state/job" "$work/state/job.in"
  if PANE_PATH="$work/bin:$PATH" LPJOB="$work/state/job" ERRORS_APART=1 \
    start_dialog "lpsig$name" -o lpt1; then
    pid=$(pgrep -P "$(tm display-message -p -t "$session" '#{pane_pid}')" -x dirpick)
    [ -n "$pid" ] && kill -s "$name" "$pid" || fail "lpsig$name: no dirpick to signal"
    finish_dialog "$code"
    [ -e "$work/state/job" ] && fail "lpsig$name: a job was queued"
    grep -q '^lp:' "$state.stderr" && fail "lpsig$name: lp saw the end of its input: $(cat "$state.stderr")"
  fi
done

# Signals the caller ignored stay ignored: TERM, HUP and INT change
# nothing, and the dialog goes on.
if IGNORED_SIGNALS='TERM HUP INT' start_dialog ignored -o 'c:\out.txt'; then
  pid=$(pgrep -P "$(tm display-message -p -t "$session" '#{pane_pid}')" -x dirpick)
  [ -n "$pid" ] && kill -TERM "$pid" && kill -HUP "$pid" && kill -INT "$pid" ||
    fail "ignored: no dirpick to signal"
  keys Down
  expect_cells "Down after the ignored signals" 4 5 'readme.txt'
  keys Enter
  finish_dialog 0
  result_is 'c:\\work\\readme.txt\r\n'
fi

# Job control, in an interactive shell: SIGTSTP gives the terminal back
# (the shell's screen, the cursor shown) before dirpick stops; fg draws the
# whole dialog again, in raw mode (Down moves the cursor). Continued in the
# background, dirpick leaves the terminal alone until fg.
new_pane jobs env -i PATH="$PATH" TERM=screen PS1='jobs$ ' DOSDRIVES="$DOSDRIVES" LANG=C.UTF-8 TZ=UTC \
  bash --norc --noprofile -i
pane_flag_is() { [ "$(tm display-message -p -t "$session" "#{$1}")" = "$2" ]; }
dialog_drawn() { shows 2 2 '┌Open - c:\work─' && shows 21 75 '┘' && shows 14 48 'C:'; }
if wait_until pane_shows 'jobs$'; then
  rm -f "$work/c/out.txt"
  keys -l "cd '$work/c/work' && '$DIRPICK' -o 'c:\out.txt'"
  keys Enter
  wait_until dialog_drawn || fail "jobs: no dialog: $(pane)"
  pid=$(pgrep -P "$(tm display-message -p -t "$session" '#{pane_pid}')" -x dirpick)
  [ -n "$pid" ] && kill -TSTP "$pid" || fail "jobs: no dirpick to stop"
  wait_until pane_shows 'Stopped' || fail "jobs: the shell does not show the stopped job: $(pane)"
  pane_flag_is alternate_on 0 || fail "jobs: stopped, the pane is still on the alternate screen"
  pane_flag_is cursor_flag 1 || fail "jobs: stopped, the cursor is hidden"
  keys -l fg
  keys Enter
  wait_until pane_flag_is alternate_on 1 || fail "jobs: fg did not take the alternate screen"
  wait_until dialog_drawn || fail "jobs: fg did not draw the dialog: $(pane)"
  expect_cells "after fg" 4 5 'notes.txt'
  keys Down
  expect_cells "Down after fg" 4 5 'readme.txt'
  kill -TSTP "$pid"
  wait_until pane_flag_is alternate_on 0 || fail "jobs: the second stop kept the alternate screen"
  keys -l bg
  keys Enter
  keys -l 'echo in-between'
  keys Enter
  wait_until pane_shows 'in-between' || fail "jobs: the shell did not run on: $(pane)"
  pane_flag_is alternate_on 0 || fail "jobs: in the background dirpick took the terminal"
  keys -l fg
  keys Enter
  wait_until dialog_drawn || fail "jobs: the second fg did not draw the dialog: $(pane)"
  expect_cells "after the second fg" 4 5 'readme.txt'
  # fg while the shell saw it running (the line is read before bg runs, so
  # no key reaches dirpick): fg sends no SIGCONT, yet the dialog comes back.
  kill -TSTP "$pid"
  wait_until pane_flag_is alternate_on 0 || fail "jobs: the third stop kept the alternate screen"
  keys -l 'bg; sleep 1; fg'
  keys Enter
  wait_until dialog_drawn || fail "jobs: fg after bg on one line did not draw the dialog: $(pane)"
  expect_cells "after bg; fg" 4 5 'readme.txt'
  keys Enter
  wait_until not kill -0 "$pid" 2>/dev/null || fail "jobs: dirpick did not end"
  keys -l 'echo "exit=$?"'
  keys Enter
  wait_until pane_shows 'exit=0' || fail "jobs: dirpick did not end with 0: $(pane)"
  result_is 'c:\\work\\readme.txt\r\n'
else
  fail "jobs: no shell prompt"
fi

# Aliases go in the byte order of the host names, so a name created while
# the dialog is open can move them: a choice, or the directory entered,
# never names another entry than the one listed. The directory is listed
# again, a box says so, and the user chooses anew.
mkdir -p "$work/c/work/al" "$work/c/work/dl/long dir a" "$work/c/work/dl/long dir b"
: >"$work/c/work/al/long name a.txt"
: >"$work/c/work/al/long name b.txt"
: >"$work/c/work/dl/long dir a/ina.txt"
: >"$work/c/work/dl/long dir b/inb.txt"
stale_box() { shows 11 10 '│Names changed: listed again│'; }
# A file: longna~2.txt was b, and is a once "long name 0.txt" exists.
if start_dialog stalefile -o 'c:\out.txt' -p 'c:\work\al'; then
  keys Down
  expect_cells "the second file" 4 5 'longna~2.txt'
  : >"$work/c/work/al/long name 0.txt"
  keys Enter
  wait_until stale_box || fail "stalefile: no box: $(pane)"
  result_is ''
  keys Space
  wait_until not stale_box || fail "stalefile: the box stays"
  expect_cells "listed again" 6 5 'longna~3.txt'
  keys End Enter
  finish_dialog 0
  result_is 'c:\\work\\al\\longna~3.txt\r\n'
fi
# A directory entered: longdi~2 was "long dir b".
if start_dialog staledir -o 'c:\out.txt' -p 'c:\work\dl'; then
  keys M-p End
  expect_cells "the second directory" 4 52 'longdi~2'
  mkdir "$work/c/work/dl/long dir 0"
  keys Enter
  wait_until stale_box || fail "staledir: no box: $(pane)"
  keys Space
  wait_until not stale_box || fail "staledir: the box stays"
  expect_cells "listed again" 7 52 'longdi~3'
  keys End Enter
  wait_until pane_shows 'Open - c:\work\dl\longdi~3' || fail "staledir: not in longdi~3: [$(row 2)]"
  expect_cells "b's file" 4 5 'inb.txt'
  # The directory shown: longdi~3 is "long dir b" until "long dir 00"
  # takes ~2 and moves b to ~4; a choice then lists b again as longdi~4.
  mkdir "$work/c/work/dl/long dir 00"
  keys M-f Enter
  wait_until stale_box || fail "staledir: no box for the directory shown: $(pane)"
  keys Space
  wait_until not stale_box || fail "staledir: the second box stays"
  wait_until pane_shows 'Open - c:\work\dl\longdi~4' || fail "staledir: not in longdi~4: [$(row 2)]"
  expect_cells "the directory listed again" 4 5 'inb.txt'
  keys Enter
  finish_dialog 0
  result_is 'c:\\work\\dl\\longdi~4\\inb.txt\r\n'
fi

# A directory's naming is kept while its times stay as they were. rsync -t
# and tar put a directory's modification time back after they change it,
# so the change time must tell: here "long name a.txt" is renamed away
# after a lookup in c:\rs kept its naming (entering longdi~1), and
# choosing longna~1.txt, listed before, shows the box rather than writing
# the alias of a file that is gone.
rs="$work/c/rs"
rs_settled() { (($(date +%s) > $(stat -c %Z "$rs") + 2)); }
session= wait_until rs_settled || fail "rsync: c:\rs does not settle"
if start_dialog rsync -o 'c:\out.txt' -p 'c:\rs'; then
  keys M-p End Enter
  wait_until pane_shows 'Open - c:\rs\longdi~1' || fail "rsync: not in longdi~1: [$(row 2)]"
  keys Enter
  wait_until shows 2 2 '┌Open - c:\rs─' || fail "rsync: not back in rs: [$(row 2)]"
  touch -r "$rs" "$work/state/rs.times"
  mv "$rs/long name a.txt" "$rs/long name c.txt"
  touch -m -r "$work/state/rs.times" "$rs"
  keys M-f Enter
  wait_until stale_box || fail "rsync: no box: $(pane)"
  result_is ''
  keys Space
  wait_until not stale_box || fail "rsync: the box stays"
  expect_cells "listed again" 4 5 'longna~1.txt'
  expect_cells "listed again" 5 5 'longna~2.txt'
  keys Down Enter
  finish_dialog 0
  result_is 'c:\\rs\\longna~2.txt\r\n'
fi

# Cancel with Esc after browsing: an empty result file, exit code 0.
if start_dialog cancel -o "c:\\out.txt"; then
  keys Down M-p End Enter
  wait_until pane_shows 'Open - c:\work\src' || fail "cancel: not in c:\\work\\src"
  keys Escape
  finish_dialog 0
  result_is ''
fi

# Ctrl-C is a break: exit code 255, the result file empty, the pane back.
if start_dialog break -o "c:\\out.txt"; then
  keys Down C-c
  finish_dialog 255
  result_is ''
fi

# -o con: the chosen path goes to standard output, here the terminal, and
# stays there once the terminal has been given back.
if start_dialog con -o con; then
  keys Enter
  wait_until test -s "$state.exit" || fail "con: dirpick did not end"
  [ "$(cat "$state.exit")" = 0 ] || fail "con: exit code $(cat "$state.exit"), not 0"
  wait_until pane_shows 'prompt> c:\work\notes.txt' || fail "con: the chosen path is not shown: $(pane)"
fi

# -o /dev/tty (drive T: is /dev): a result file that is the terminal gets
# the path in the same way, after the terminal has been given back, not on
# its alternate screen, which is wiped at the exit.
if DOSDRIVES="$DOSDRIVES,T=/dev" start_dialog tty -o 't:\tty'; then
  keys Enter
  wait_until test -s "$state.exit" || fail "tty: dirpick did not end"
  [ "$(cat "$state.exit")" = 0 ] || fail "tty: exit code $(cat "$state.exit"), not 0"
  wait_until pane_shows 'prompt> c:\work\notes.txt' || fail "tty: the chosen path is not shown: $(pane)"
fi

# Console text held while the screen was shown comes out as glyphs: a -p
# path is used as typed, and its bytes of the C1 control CSI stay harmless.
mkdir "$work/c/work/"$'d\xc2\x9b31m'
printf 'x\n' >"$work/c/work/"$'d\xc2\x9b31m/x.txt'
if start_dialog csi -o con -p $'c:\\work\\d\xc2\x9b31m'; then
  keys Enter
  wait_until test -s "$state.exit" || fail "csi: dirpick did not end"
  [ "$(cat "$state.exit")" = 0 ] || fail "csi: exit code $(cat "$state.exit"), not 0"
  wait_until pane_shows 'prompt> c:\work\d┬¢31m\x.txt' || fail "csi: the path is not shown as glyphs: $(pane)"
fi

# Only directories are drives: a drive mapped to a regular file is left out
# like one mapped to a missing directory.
: >"$work/afile"
if DOSDRIVES="$DOSDRIVES,E=$work/missing,F=$work/afile:FILE" start_dialog filedrive -o "c:\\out.txt"; then
  expect_cells "drive row D" 15 48 'D: data'
  expect_cells "a third drive" 16 48 "$(printf '%25s' '')"
  keys Escape
  finish_dialog 0
fi

# A directory whose parent cannot be listed still has a DOS name, the alias
# its name alone would have, never its host bytes: here a name that would
# set the terminal's title. (As nobody when root, so the mode binds.)
pwned="$work/c/p/"$'\e]0;pwned\a'
mkdir -p "$pwned" "$work/c/pub"
printf 'x\n' >"$pwned/notes.txt"
chmod 311 "$work/c/p"
chmod 777 "$work/c/pub"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
(cd "$pwned" && printf '\r' | setsid -w "${as_user[@]}" "$DIRPICK" -o 'c:\pub\r.txt' >/dev/null 2>&1) ||
  fail "unlistable parent: exit code $?"
[ "$(od -An -c <"$work/c/pub/r.txt")" = "$(printf 'c:\\p\\__0_pw~1\\notes.txt\r\n' | od -An -c)" ] ||
  fail "unlistable parent: result [$(od -An -c <"$work/c/pub/r.txt")]"
chmod 755 "$work/c/p"

# A chosen path longer than the result's 255 characters is not written cut:
# a message box says so, a key closes it, and the dialog goes on. In a
# directory whose DOS path has 247 characters, abc.txt makes 255, abcd.txt 256.
long_dos='c:\' long_host="$work/c"
for level in $(seq 26); do
  long_dos+='dddddddd\'
  long_host+=/dddddddd
done
long_dos+=dddddddd.d
long_host+=/dddddddd.d
mkdir -p "$long_host"
: >"$long_host/abc.txt"
: >"$long_host/abcd.txt"
if start_dialog long -o 'c:\out.txt' -p "$long_dos"; then
  keys Down Enter
  wait_until pane_shows '│Path too long│' || fail "long: no message box: $(pane)"
  result_is ''
  keys Space
  wait_until not shows 11 10 '│Path too long│' || fail "long: the box stays: [$(row 11)]"
  [ -e "$state.exit" ] && fail "long: dirpick ended"
  keys Up Enter
  finish_dialog 0
  result_is "${long_dos//\\/\\\\}\\\\abc.txt\\r\\n"
fi

# Nor is a directory entered whose scan could not name it whole (the
# directory, a backslash and *.* in 255 characters): ab makes 254 and is
# entered, abcd 256 shows the box and the dialog stays where it was. A start
# path too long so is a usage error.
mkdir -p "$long_host/ab" "$long_host/abcd"
: >"$long_host/ab/x"
check_usage "start path too long" -o out -p "$long_dos\\abcd"
if start_dialog longdir -o 'c:\out.txt' -p "$long_dos"; then
  keys M-p End Enter
  wait_until pane_shows '│Path too long│' || fail "longdir: no message box: $(pane)"
  keys Space
  wait_until not shows 11 10 '│Path too long│' || fail "longdir: the box stays: [$(row 11)]"
  [ -e "$state.exit" ] && fail "longdir: dirpick ended"
  keys Up Enter M-f Enter
  finish_dialog 0
  result_is "${long_dos//\\/\\\\}\\\\ab\\\\x\\r\\n"
fi

# Host memory running out while a large directory is listed is runtime
# error 203, reported after the terminal is given back. The limit is the
# highest under which the same run without a terminal ended so, while
# listing or when Enter chose (the choice reads the directory's names again
# to check the alias): the pane gets Enter too once the dialog is shown.
mkdir "$work/c/many"
(cd "$work/c/many" && seq -f 'a long file name %g.txt' 1 3000 | tr '\n' '\0' | xargs -0 touch)
if uses_sanitizer "$DIRPICK"; then
  echo "memory limits: skipped, dirpick is built with AddressSanitizer"
else
  printf '\r' >"$work/state/enter.key"
  # Each run must use memory as the pane's run does, whenever it comes. On
  # one core dirpick starts no helper threads (how many it starts otherwise
  # depends on timing, and their stacks count against the limit); and the
  # directory is touched just before, so that it has always changed within
  # the last two seconds and the choice names it again.
  ONE_CORE=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
  before_limited_run() { touch .; }
  limits=$(cd "$work/c/many" && limits_ending_in_203 "$work/state/enter.key" \
    setsid -w taskset -c "$ONE_CORE" "$DIRPICK" -o 'c:\mem.txt') ||
    fail "dirpick without a terminal under memory limits"
  # The first run that succeeded listed the directory and chose its first file.
  [ "$(cat "$work/c/mem.txt")" = $'c:\\many\\alongf~1.txt\r' ] ||
    fail "dirpick under the lowest memory limit chose [$(cat "$work/c/mem.txt")]"
  MEMLIMIT=$(printf '%s\n' "$limits" | tail -n 1)
  if [ -z "$MEMLIMIT" ]; then
    fail "no memory limit made dirpick fail an allocation"
  elif start_pane memory -o 'c:\mem.txt'; then
    many_listed_or_ended() { pane_shows 'Open - c:\many' || test -s "$state.exit"; }
    wait_until many_listed_or_ended && ! test -s "$state.exit" && keys Enter
    finish_dialog 203
    [ "$(cat "$state.stderr")" = $'Runtime error 203 at memory allocation.\r' ] ||
      fail "memory: standard error holds [$(cat "$state.stderr")]"
  fi
  unset MEMLIMIT
  unset -f before_limited_run
fi

finish_test
