#!/usr/bin/env bash
# The platform with no terminal at all (setsid: no /dev/tty): plain lines and
# then the screen go to standard output, keys come from standard input, and
# the end of the input ends the run with 255 instead of a wait.
# Usage: platform_pipe_test.sh path/to/platform_demo
set -euo pipefail
source "$(dirname "$0")/lib/testing.sh"
demo=$1

run() {  # run KEYS: the demo without a terminal; sets code
  printf '%b' "$1" >"$work/keys"
  code=0
  timeout 60 setsid -w "$demo" first-line <"$work/keys" >"$work/out" 2>"$work/err" || code=$?
}

run '\e[A\eOPq'
[[ $code == 0 ]] || fail "exit code $code, not 0"
out=$(<"$work/out")
[[ $out == first-line$'\r\n'$'\e[?1049h'* ]] || fail "plain line, then the screen"
[[ $out == *$'\e[0m\e[?25h\e[?1049l' ]] || fail "the screen is not left at the end"
for text in "╔" "═" "║" "┌" "Platform demo" "ESC:" "←" "░▒▓█é☺⌂" "Key 1: 0 72"; do
  [[ $out == *"$text"* ]] || fail "output lacks $text"
done
# The second key changes only the count and the code.
[[ $out == *"Key 1: 0 72"*2*59* ]] || fail "output lacks the second key"
# Apart from the escape sequences' own, no control byte reaches the output.
LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1a\x1c-\x1f\x7f]' "$work/out" &&
  fail "a raw control byte in the output"

# The end of the input is a break; so is Ctrl-C.
for keys in 'x' '' '\e' 'a\x03b'; do
  run "$keys"
  [[ $code == 255 ]] || fail "keys '$keys': exit code $code, not 255"
  [[ $(<"$work/out") == *$'\e[?1049l' ]] || fail "keys '$keys': the screen is not left"
done
# An Esc waiting at the end of the input is the Escape key before that end;
# an unfinished sequence there gives no key.
run '\e'
[[ $(<"$work/out") == *"Key 1: 27 "* ]] || fail "a last Esc was not read as the Escape key"
run '\e[1;'
[[ $(<"$work/out") != *"Key 1:"* ]] || fail "an unfinished sequence at the end gave a key"
finish_test
