#!/bin/bash
# hostpath end to end: DOS paths to host paths over a fixture mapped as
# drives C and D, from arguments and from standard input; its errors; and
# a round trip over every name the directory search lists.
#
# usage: hostpath_test.sh path/to/hostpath path/to/dos_listing VERSION
set -u
source "$(dirname "$0")/lib/testing.sh"
HOSTPATH=$(realpath "$1")
LISTING=$(realpath "$2")
VERSION=$3

export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib/tmux.sh"
source "$(dirname "$0")/lib/memory_limits.sh"

# Fixture: c:\work holds long, clashing and dashed names and a directory
# with a blank; d:\ one file. E: maps a missing directory, so it is no drive.
mkdir -p "$work/c/work/sub dir" "$work/d"
for f in "long file name.txt" README readme -dash.txt "sub dir/inner.txt" "$(printf 'two\nlines')"; do
  : >"$work/c/work/$f"
done
: >"$work/d/dfile.txt"
export DOSDRIVES="C=$work/c,D=$work/d:DATA,E=$work/missing"
cd "$work/c/work" || exit 1

# run ARGS...: hostpath's standard output, error and exit code in out, err, rc.
run() {
  out=$("$HOSTPATH" "$@" 2>"$work/err" </dev/null; printf 'x%s' $?)
  rc=${out##*x}
  out=${out%x*}
  err=$(cat "$work/err")
}

# ------------------------------------------------ one path: found or why not
# Each row: DOS path, then the host path below $work, or "!" and the
# standard error line.
long="c/work/long file name.txt"
while IFS='|' read -r dos want; do
  run "$dos"
  if [ "${want:0:1}" = "!" ]; then
    [ "$rc" = 1 ] && [ -z "$out" ] && [ "$err" = "hostpath: ${want:1}" ] ||
      fail "hostpath '$dos': rc $rc, out [$out], err [$err]; wanted rc 1 and [hostpath: ${want:1}]"
  else
    [ "$rc" = 0 ] && [ "$out" = "$work/$want"$'\n' ] && [ -z "$err" ] ||
      fail "hostpath '$dos': rc $rc, out [$out], err [$err]; wanted [$work/$want]"
  fi
done <<TABLE
c:\\work\\longfi~1.txt|$long
C:\\WORK\\LONGFI~1.TXT|$long
LongFi~1.Txt|$long
c:LONGFI~1.TXT|$long
c:/work/long file name.txt|$long
.\\sub\\..\\longfi~1.txt|!.\\sub\\..\\longfi~1.txt: path not found
subdir~1\\INNER.TXT|c/work/sub dir/inner.txt
sub dir/Inner.Txt|c/work/sub dir/inner.txt
README~1|c/work/README
readme~2|c/work/readme
readme|c/work/readme
ReadMe|!ReadMe: file not found
..\\..\\..\\work\\readme~1|c/work/README
c:\\..\\work\\..\\..|c
c:\\|c
c:\\work|c/work
subdir~1|c/work/sub dir
d:dfile.txt|d/dfile.txt
D:\\..\\DFILE.TXT|d/dfile.txt
d:|d
.\\-dash.txt|c/work/-dash.txt
c:\\work\\missing.txt|!c:\\work\\missing.txt: file not found
c:\\nodir\\readme|!c:\\nodir\\readme: path not found
readme\\x|!readme\\x: path not found
q:\\readme|!q:\\readme: drive Q: is not mapped
e:readme|!e:readme: drive E: is not mapped
con|!con: a DOS device, not a file
LPT1:|!LPT1:: a DOS device, not a file
c:\\work\\con|!c:\\work\\con: file not found
TWO_LI~1|!TWO_LI~1: its host path holds a line break
TABLE

# A control byte in a path is not sent to the terminal in the message.
run "$(printf 'no\033[31mpe')"
[ "$err" = "hostpath: no?[31mpe: file not found" ] || fail "control byte in a message: [$err]"
# Nor is a C1 control, as UTF-8 or as a byte of its own; letters stay.
run "$(printf 'caf\303\251-\302\23331m-\23332m-\303')"
[ "$err" = "hostpath: café-?31m-?32m-?: file not found" ] || fail "C1 control in a message: [$err]"

# A path too long for a DOS path is refused, not cut to another name.
run "readme\\$(printf '%0250d' 0)"
[ "$rc" = 1 ] && [[ $err == *": longer than 255 characters" ]] || fail "long path: rc $rc, err [$err]"

# Several paths: the ones that name something are printed in order, each
# that does not gets its line, and the exit code is 1.
run readme~1 nope.txt d:dfile.txt q:x "" readme~2
[ "$rc" = 1 ] || fail "several paths: exit code $rc, not 1"
[ "$out" = "$work/c/work/README"$'\n'"$work/d/dfile.txt"$'\n\n'"$work/c/work/readme"$'\n' ] ||
  fail "several paths: out [$out]"
[ "$err" = "hostpath: nope.txt: file not found"$'\n'"hostpath: q:x: drive Q: is not mapped" ] ||
  fail "several paths: err [$err]"

# ------------------------------------------------ standard input
# CR LF and LF lines, an empty line stays an empty line, the last line
# may lack its end; "--" alone leaves the paths to standard input.
for args in "" "--"; do
  out=$(printf 'c:\\work\\longfi~1.txt\r\n\r\nreadme~2\n\nd:dfile.txt' | "$HOSTPATH" $args 2>"$work/err"; printf 'x%s' $?)
  [ "$out" = "$work/$long"$'\n\n'"$work/c/work/readme"$'\n\n'"$work/d/dfile.txt"$'\n'x0 ] ||
    fail "standard input ($args): [$out]"
  [ -s "$work/err" ] && fail "standard input ($args): wrote to stderr: $(cat "$work/err")"
done
# A result file as dirpick leaves it: a choice, then a cancel.
printf 'c:\\work\\subdir~1\\inner.txt\r\n' >"$work/choice.txt"
[ "$("$HOSTPATH" <"$work/choice.txt")" = "$work/c/work/sub dir/inner.txt" ] || fail "a dirpick choice"
: >"$work/choice.txt"
out=$("$HOSTPATH" <"$work/choice.txt"; printf 'x%s' $?)
[ "$out" = x0 ] || fail "a cancelled dirpick: [$out]"
# A missing path on standard input: its message, and the others go on.
out=$(printf 'nope\nreadme\n' | "$HOSTPATH" 2>"$work/err"; printf 'x%s' $?)
[ "$out" = "$work/c/work/readme"$'\n'x1 ] && [ "$(cat "$work/err")" = "hostpath: nope: file not found" ] ||
  fail "missing path on standard input: [$out] [$(cat "$work/err")]"
# A line longer than a DOS path is refused with its start, cut, and the
# lines after it go on; a line of any length takes no more memory than a
# short one (the limit is below the length of the long line).
long_a=$(printf '%0255d' 0 | tr 0 a)
out=$(printf '%s\n%s\r\n%s\n%s\r\nreadme\n' "$long_a" "$long_a" "${long_a}b" "${long_a}b" |
  "$HOSTPATH" 2>"$work/err"; printf 'x%s' $?)
shown="${long_a:0:32}...: longer than 255 characters"
[ "$out" = "$work/c/work/readme"$'\n'x1 ] &&
  [ "$(cat "$work/err")" = "hostpath: $long_a: file not found"$'\n'"hostpath: $long_a: file not found"$'\n'"hostpath: $shown"$'\n'"hostpath: $shown" ] ||
  fail "lines around 255 characters: [$out] [$(cat "$work/err")]"
limit=""
uses_sanitizer "$HOSTPATH" || limit="ulimit -v 60000;"
out=$( (eval "$limit"; { head -c 100000000 /dev/zero | tr '\0' a; printf '\nreadme\n'; } |
  "$HOSTPATH" 2>"$work/err"); printf 'x%s' $?)
[ "$out" = "$work/c/work/readme"$'\n'x1 ] && [ "$(cat "$work/err")" = "hostpath: ${long_a:0:32}...: longer than 255 characters" ] ||
  fail "a line of 100 MB: [$out] [$(head -c 300 "$work/err")]"

# Standard input that cannot be read is a read failure.
out=$("$HOSTPATH" <"$work" 2>&1; printf 'x%s' $?)
[ "$out" = $'Runtime error 100 at standard input.\r\nx100' ] || fail "unreadable input: [$out]"

# ------------------------------------------------ options, output failure
usage="usage: hostpath [--help] [--version] [--] [dos-path ...]"
for bad in -x --hel -help; do
  run "$bad" readme
  [ "$rc" = 2 ] && [ -z "$out" ] && [ "$err" = "hostpath: unknown option: $bad"$'\n'"$usage" ] ||
    fail "hostpath $bad: rc $rc, out [$out], err [$err]"
done
run --help
[ "$rc" = 0 ] && [ "$(head -1 <<<"$out")" = "$usage" ] && [ -z "$err" ] && [[ $out == *--version* ]] ||
  fail "--help: rc $rc, out [$out], err [$err]"
run --version
[ "$rc" = 0 ] && [ "$out" = "hostpath (dostools) $VERSION"$'\n' ] && [ -z "$err" ] ||
  fail "--version: rc $rc, out [$out], err [$err]"
run -- -dash.txt -x
[ "$rc" = 1 ] && [ "$out" = "$work/c/work/-dash.txt"$'\n' ] && [ "$err" = "hostpath: -x: file not found" ] ||
  fail "-- -dash.txt -x: rc $rc, out [$out], err [$err]"
out=$("$HOSTPATH" readme 2>&1 >/dev/full; printf 'x%s' $?)
[ "$out" = $'Runtime error 101 at console output.\r\nx101' ] || fail "full output: [$out]"

# ------------------------------------------------ messages and terminals
# Each message goes out in one write, so that the lines of runs sharing
# standard error stay whole (as strace sees the writes to descriptor 2).
if strace -o /dev/null true 2>/dev/null; then
  for args in "nope.txt q:x $long_a${long_a}" "-x"; do
    # shellcheck disable=SC2086
    strace -f -qq -s 4096 -e trace=write -o "$work/writes.log" "$HOSTPATH" $args >/dev/null 2>&1
    writes=$(grep '^[0-9]* *write(2, ' "$work/writes.log")
    [ -n "$writes" ] && ! grep -qv '\\n", [0-9]*) *= [0-9]*$' <<<"$writes" ||
      fail "hostpath ${args:0:20}: writes of parts of a line: $writes"
  done
else
  echo "whole lines on standard error: skipped, strace cannot trace here"
fi

# A host name's control bytes reach a terminal as '?' (here in a tmux pane,
# whose colours a raw CSI would change), and a pipe as they are.
red=$(printf '\033[31mred')
: >"$red"
[ "$("$HOSTPATH" "$red" | od -An -c)" = "$(printf '%s\n' "$work/c/work/$red" | od -An -c)" ] ||
  fail "a control byte in a host name through a pipe: $("$HOSTPATH" "$red" | od -c | head -3)"
new_pane hostpath -x 120 -c "$work/c/work" "bash --norc --noprofile"
keys "'$HOSTPATH' \"\$(printf '\\033[31mred')\"; echo DONE" Enter
shows_line() { pane | grep -qxF -- "$1"; }
wait_until shows_line DONE || fail "hostpath on a terminal did not end: $(pane)"
shows_line "$work/c/work/?[31mred" || fail "a control byte in a host name on a terminal: $(pane)"

# ------------------------------------------------ round trip
# Every entry the directory search lists, by its listed name and in lower
# case as dirpick writes it, gives its own host path back, in byte order.
many="$work/c/many"
mkdir -p "$many/Long Directory Name"
names=("long file.txt" "LONGFI~1.TXT" "long file two.txt" "Résumé.txt" "résumé.txt"
  "naïve café.txt" "日本語のファイル.txt" "ÄÖÜ" "UPPER.TXT" "upper.txt" "Mixed.Txt"
  "archive.tar.gz" "a b c" "with~tilde.txt" "-dash" "tab$(printf '\t')name" "x." ".hidden"
  "Long Directory Name/inner file.txt")
for i in $(seq 1 12); do names+=("photograph $i.jpeg"); done
for f in "${names[@]}"; do : >"$many/$f"; done
for dir in 'c:\many' 'c:\many\longdi~1'; do
  mapfile -t listed < <("$LISTING" "$dir")
  want=$(LC_ALL=C; cd "$many" && { [ "$dir" = 'c:\many' ] || cd "Long Directory Name"; } &&
    for f in *; do printf '%s\n' "$PWD/$f"; done)
  for form in upper lower; do
    paths=()
    for name in "${listed[@]}"; do
      [ $form = lower ] && name=${name,,}
      paths+=("$dir\\$name")
    done
    run "${paths[@]}"
    [ "$rc" = 0 ] && [ "$out" = "$want"$'\n' ] && [ -z "$err" ] ||
      fail "round trip of $dir ($form): rc $rc, err [$err]: $(diff <(printf '%s\n' "$want") <(printf '%s' "$out"))"
  done
done

finish_test
