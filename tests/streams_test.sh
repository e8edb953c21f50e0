#!/usr/bin/env bash
# Both programs and their standard streams: descriptors the caller closed,
# pscribe running out of host memory, and text for a terminal (glyphs)
# against text for a file or pipe (the bytes).
# Usage: streams_test.sh PSCRIBE DIRPICK EXAMPLES_DIR
set -u
pscribe=$(realpath "$1")
dirpick=$(realpath "$2")
examples=$(realpath "$3")
source "$(dirname "$0")/lib/testing.sh"
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/memory_limits.sh"
cd "$work" || exit 1
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
export DOSDRIVES="C=$work"

cp "$examples/reply.txt" "$examples/article.txt" .
# A message whose texts hold control sequences: a window title, a clear
# screen, and the C1 control CSI in UTF-8.
printf 'From: x\nSubject: \033]0;PWNED\a\n\nbody \033[2J \xc2\x9b31m red\ttab\n' >evil.msg
# An output name with that C1 control in it, a link to a full disk.
ln -s /dev/full $'f\xc2\x9b31m'

# --- Descriptors 0, 1 and 2 closed by the caller are opened on /dev/null,
# so no file the program opens becomes standard output.
for closed in '>&-' '>&- 2>&-' '<&- >&-'; do
  rm -f o.ps
  eval "\"\$pscribe\" -o o.ps reply.txt missing.txt $closed"
  rc=$?
  [[ $rc == 1 ]] || fail "pscribe with $closed: exit code $rc, not 1"
  [[ $(head -c 4 o.ps) == '%! P' ]] || fail "pscribe with $closed: o.ps starts with [$(head -c 40 o.ps)]"
  grep -q 'could not read\|usage' o.ps && fail "pscribe with $closed: console text in the document"
done
rm -f r
printf '\033' | setsid -w "$dirpick" -o r >&-
rc=$?
[[ $rc == 0 ]] || fail "dirpick with standard output closed: exit code $rc, not 0"
[[ -e r && ! -s r ]] || fail "dirpick with standard output closed: result holds $(head -c 40 r | od -c | head -2)"

# --- Host memory running out is runtime error 203, reported on standard
# error, under every limit from the first one the program loads under to the
# first one it completes under (dirpick: see its tmux test).
if uses_sanitizer "$pscribe"; then
  echo "memory limits: skipped, the programs are built with AddressSanitizer"
else
  limits=$(limits_ending_in_203 /dev/null "$pscribe" -o u.ps article.txt) || fail "pscribe under memory limits"
  [[ -n $limits ]] || fail "pscribe: no memory limit reached a failed allocation"
  # The first run that succeeded wrote the whole document.
  "$pscribe" -o whole.ps article.txt
  cmp -s u.ps whole.ps || fail "pscribe under the lowest memory limit wrote another document"
fi

# --- Files and pipes get the bytes as they are.
"$pscribe" -o file.ps evil.msg || fail "evil.msg into a file: exit code $?"
"$pscribe" -o con evil.msg | cat >pipe.ps
cmp -s file.ps pipe.ps || fail "the document through a pipe differs from the file"
grep -qF $'\033]0;PWNED\a' pipe.ps || fail "the document lost the message's bytes"
if command -v ps2pdf >/dev/null; then
  "$pscribe" -o con evil.msg reply.txt | ps2pdf - out.pdf || fail "ps2pdf of the piped document"
  [[ $(head -c 5 out.pdf) == '%PDF-' ]] || fail "ps2pdf wrote no PDF"
fi
"$pscribe" -o $'f\xc2\x9b31m' evil.msg 2>err.txt
grep -qF $'Runtime error 101 at TextClose f\xc2\x9b31m.\r' err.txt || fail "report into a file: $(od -c err.txt | head -3)"

# --- A terminal gets glyphs, on standard output and standard error.
new_pane streams -x 100 -c "$work" "bash --norc --noprofile"
keys "PS1='$ '; printf '\\033]0;before\\007'; clear" Enter
shown() { wait_until pane_shows "$1"; }
keys "\"$pscribe\" -o con evil.msg; \"$pscribe\" -o \$'f\\xc2\\x9b31m' evil.msg; echo EXIT=\$?" Enter
shown "EXIT=101" || fail "pscribe on a terminal did not end: $(pane)"
for text in '(Subject: ←]0;PWNED•) n' '(body ←[2J ┬¢31m red' 'tab) n' '% done' \
  'Runtime error 101 at TextClose f┬¢31m.'; do
  shown "$text" || fail "the terminal does not show [$text]"
done
pane | grep -qF '○' && fail "a tab was shown as a glyph"
shown '/headerfrom (x) def' || fail "the screen was cleared: $(pane | head -5)"
[[ $(tm display -p -t "$session" '#{pane_title}') != PWNED ]] || fail "the message set the window title"

# So does an output file that is the terminal, by any name of it (drive C:
# the host's root, where these names are).
run=0
for name in /dev/tty /dev/stdout /proc/self/fd/1 '$(tty)'; do
  run=$((run + 1))
  keys "clear; DOSDRIVES=C=/ \"$pscribe\" -o $name evil.msg; echo \"EXIT=\$? ($run)\"" Enter
  shown "EXIT=0 ($run)" || fail "pscribe -o $name on a terminal did not end: $(pane)"
  for text in '(body ←[2J ┬¢31m red' '/headerfrom (x) def'; do
    shown "$text" || fail "pscribe -o $name: the terminal does not show [$text]"
  done
  [[ $(tm display -p -t "$session" '#{pane_title}') != PWNED ]] || fail "pscribe -o $name: the message set the window title"
done

finish_test
