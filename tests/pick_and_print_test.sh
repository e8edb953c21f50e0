#!/bin/bash
# examples/pick-and-print.sh end to end: in a tmux pane of 80 x 25 the user
# picks a message and its document arrives, in a file or at the spooler (a
# fake lp on PATH); a cancel and a break print nothing and say so.
#
# usage: pick_and_print_test.sh SCRIPT PSCRIBE DIRPICK HOSTPATH
set -u
SCRIPT=$(realpath "$1")
source "$(dirname "$0")/lib/testing.sh"
source "$(dirname "$0")/lib/tmux.sh"

# The three programs and a fake lp that keeps its job and its arguments.
mkdir -p "$work/bin" "$work/mail" "$work/tmp" "$work/state"
for program in "$2" "$3" "$4"; do ln -s "$(realpath "$program")" "$work/bin/"; done
cat >"$work/bin/lp" <<'LP'
#!/bin/sh
printf '%s\n' "$*" >"$LPJOB.args"
cat >"$LPJOB"
LP
chmod +x "$work/bin/lp"
export PATH="$work/bin:$PATH" LPJOB="$work/state/job" TMPDIR="$work/tmp" TZ=UTC LANG=C.UTF-8
# The default map, C: = /, under which the script's result file in TMPDIR
# has the same name on both sides.
unset DOSDRIVES

# Two messages; the one with the long name lists first, as longme~1.txt.
printf 'From: Ann <ann@example.org>\nDate: Fri, 2 Feb 1996 09:15:00 +0100\nSubject: long\n\nbody of the long one\n' \
  >"$work/mail/long message.txt"
printf 'From: Bob <bob@example.org>\nSubject: short\n\nbody of the short one\n' >"$work/mail/short.txt"

# The document pscribe makes of a DOS path, for comparison.
expected() { (cd "$work/mail" && pscribe -o "$work/state/expected.ps" "$1") && cat "$work/state/expected.ps"; }

# The pane with its wrapped lines joined: the messages name long paths.
pane() { tm capture-pane -p -J -t "$session"; }

# start NAME ARGS...: the script with ARGS in a pane, in $work/mail;
# returns once the dialog is shown.
start() {
  session=$1
  shift
  state="$work/state/$session"
  rm -f "$LPJOB" "$LPJOB.args"
  new_pane "$session" \
    "cd '$work/mail' && '$SCRIPT' $*; echo \$? >'$state.exit'; exec sleep 600"
  wait_until pane_shows 'Print - c:\' || { fail "$session: no dialog: $(pane)"; return 1; }
}

# finish CODE MESSAGE: the script ended with CODE, the pane shows MESSAGE,
# and the result file is gone.
finish() {
  wait_until test -s "$state.exit" || { fail "$session: the script did not end: $(pane)"; return 1; }
  [ "$(cat "$state.exit")" = "$1" ] || fail "$session: exit code $(cat "$state.exit"), not $1"
  # The script said it before it ended; the pane may show it only later.
  wait_until pane_shows "$2" || fail "$session: the pane does not say [$2]: $(pane)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$session: left $(ls -A "$TMPDIR")"
}

# The DOS path the script's last message names, as dirpick wrote it.
choice() { pane | sed -n 's/^Printed .* (\(c:\\.*\)) .*/\1/p'; }

# The long-named message into a file given as the argument.
if start file ../out.ps; then
  keys Enter
  finish 0 "Printed $work/mail/long message.txt (c:\\"
  wait_until pane_shows "\\mail\\longme~1.txt) into ../out.ps." || fail "file: not the alias chosen: $(pane)"
  cmp -s "$work/out.ps" <(expected "$(choice)") || fail "file: the document differs"
  [ -e "$LPJOB" ] && fail "file: a job went to the spooler"
fi

# The second message to the spooler: lp -s gets the document.
if start spooler; then
  keys Down Enter
  finish 0 "Printed $work/mail/short.txt (c:\\"
  wait_until pane_shows "\\mail\\short.txt) on the printer." || fail "spooler: not short.txt chosen: $(pane)"
  cmp -s "$LPJOB" <(expected "$(choice)") || fail "spooler: the job is not the document"
  [ "$(cat "$LPJOB.args" 2>/dev/null)" = "-s" ] || fail "spooler: lp got [$(cat "$LPJOB.args" 2>/dev/null)]"
fi

# A cancel and a break print nothing, and say so.
rm -f "$work/out.ps"
for how in Escape:0:Cancelled C-c:130:Break; do
  IFS=: read -r key code word <<<"$how"
  if start "$key" ../out.ps; then
    keys Down "$key"
    finish "$code" "$word: nothing printed."
    [ -e "$work/out.ps" ] && fail "$key: the output file was written"
  fi
  if start "$key-spooler"; then
    keys "$key"
    finish "$code" "$word: nothing printed."
    [ -e "$LPJOB" ] && fail "$key-spooler: a job went to the spooler"
  fi
done

# Names the DOS tools cannot take are refused before the dialog.
out=$(cd "$work/mail" && "$SCRIPT" "my out.ps" 2>&1 </dev/null; echo "rc=$?")
[ "$out" = $'pick-and-print: my out.ps: an output file name cannot hold blanks\nrc=2' ] ||
  fail "blank in the output name: [$out]"
out=$(cd "$work/mail" && DOSDRIVES="C=$work/mail" "$SCRIPT" 2>&1 </dev/null; echo "rc=$?")
[[ $out == "pick-and-print: $work/tmp/pick."*" is on no DOS drive; set TMPDIR or DOSDRIVES"$'\nrc=1' ]] ||
  fail "result file on no drive: [$out]"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the result file on no drive was left"

finish_test
