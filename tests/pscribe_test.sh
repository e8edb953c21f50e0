#!/usr/bin/env bash
# End-to-end tests of pscribe: usage errors, the document written for fixture
# messages, file errors and output devices (pscribe_render_test.sh renders
# documents with Ghostscript).
# Usage: pscribe_test.sh PSCRIBE EXAMPLES_DIR
set -u
source "$(dirname "$0")/lib/testing.sh"
pscribe=$(realpath "$1")
examples=$(realpath "$2")
cd "$work" || exit 1

# Texts below are written with LF; the program's lines end in CR LF.
crlf() { sed 's/$/\r/'; }

# A fake print spooler first in PATH: records its arguments and its input,
# and whether it saw the end of its input (when a real one queues the job).
mkdir bin
cat >bin/lp <<'LP'
#!/usr/bin/env bash
echo $$ >"$LP_RECORD.pid"
printf '%s\n' "$@" >"$LP_RECORD.args"
cat >"$LP_RECORD.stdin"
: >"$LP_RECORD.end"
exit "${LP_EXIT:-0}"
LP
chmod +x bin/lp
export PATH="$work/bin:$PATH"
export LP_RECORD="$work/lp"

# run ARGS...: runs pscribe, leaving its output in out.stdout, out.stderr and
# its exit code in $status.
run() {
  "$pscribe" "$@" >out.stdout 2>out.stderr
  status=$?
}

expect_status() {  # expected, what
  [[ $status == "$1" ]] || fail "$2: exit code $status, expected $1"
}

expect_same() {  # file, expected file, what
  cmp -s "$1" "$2" || fail "$3: $(diff <(cat -A "$2") <(cat -A "$1") | head -20)"
}

cat <<'TEXT' | crlf >usage.expected
pscribe -- print message

usage:
  pscribe [optional-parameters] file [file ...]

options:
  -o file     send output to filename, default lpt1
  -l language select printer language from "ps,pdf", default: ps
  -m lines    specify maxinum number of lines to print

pscribe@users.noreply.invalid (960202)
TEXT

cat <<'TEXT' | crlf >prologue.expected
%! PS

/bigbold
{
  /Courier-Bold findfont 16 scalefont setfont
} def

/bold
{
  /Courier-Bold findfont 10 scalefont setfont
  /vertdiff 12 def
} def

/italics
{
  /Courier-Oblique findfont 8 scalefont setfont
  /vertdiff 10 def
} def

/plain
{
  /Courier findfont 10 scalefont setfont
  /vertdiff 12 def
} def

/header
{
  20 750 moveto headerfrom show
} def

/footer
{
  20 50 moveto headerdate show
  500 50 moveto (Page ) show pageno pagenostr cvs show
} def

/startpage
{
  /vert 720 def
  /pageno pageno 1 add def
  bigbold
  header
  footer
  plain
} def

/newpage
{
  showpage
  startpage
} def

/n
{
% check here if vert is <100, and if so start a new page
  vert 100 lt {newpage} if
  20 vert moveto
  show
  /vert vert vertdiff sub def
} def

/pagenostr 20 string def

TEXT

# --- Usage errors: the line before the usage text ("-" for none), then the
# words of the command line. No output is opened for any of them.
while IFS='|' read -r message words; do
  rm -f lp.args out.ps
  # shellcheck disable=SC2086  # the words are meant to be split
  run $words
  expect_status 1 "pscribe $words"
  { [[ $message == - ]] || printf '%s\r\n' "$message"; cat usage.expected; } >usage.case
  expect_same out.stdout usage.case "usage text for: pscribe $words"
  [[ ! -s out.stderr ]] || fail "pscribe $words wrote to standard error"
  [[ ! -e lp.args && ! -e out.ps ]] || fail "pscribe $words opened an output"
done <<'CASES'
-|
-|-?
-|-o out.ps -?
-|-m 3 -? a.msg
-o requires a filename|-o
-o requires a filename|-m 5 -o
-l requires a language|-l
-m requires an integer|-m
language PS not recognized|-l PS a.msg
language p not recognized|-l p a.msg
language s not recognized|-l s a.msg
language ps,ps not recognized|-l ps,ps a.msg
language PDF not recognized|-l PDF a.msg
language df not recognized|-l df a.msg
language s,p not recognized|-l s,p a.msg
language ps,pdf not recognized|-l ps,pdf a.msg
language pdf,ps not recognized|-l pdf,ps a.msg
language ps, not recognized|-l ps, a.msg
language ,pdf not recognized|-l ,pdf a.msg
language , not recognized|-l , a.msg
unknown parameter: -|- a.msg
unknown parameter: -O|-O out.ps a.msg
unknown parameter: -oout.ps|-oout.ps a.msg
unknown parameter: -x|-x -?
at least one filename must be specified|--
at least one filename must be specified|-o out.ps
at least one filename must be specified|-m 5
at least one filename must be specified|-l ps -m 5 -o out.ps
CASES

# --- Fixture messages.
mkdir msgs
cat >msgs/one.txt <<'TEXT'
From: Ann Example <ann@example.org>
Date: Mon, 5 Feb 1996 10:00:00 +0100
Subject: Parens (and) back\slash
To: bob@example.org

Hello Bob,
> quoted line
> another
Bye
TEXT
crlf <msgs/one.txt >msgs/crlf.txt
: >msgs/empty.txt

# The document stretch for msgs/one.txt (or crlf.txt) under its DOS name.
one_stretch() {
  cat <<TEXT | crlf
% begin msgs\\$1

/pageno 0 def

/headerfrom (Ann Example <ann@example.org>) def
/headerdate (Mon, 5 Feb 1996 10:00:00 +0100) def
/headersubject (Parens \\(and\\) back\\\\slash) def

startpage

bold
(From: Ann Example <ann@example.org>) n
(Date: Mon, 5 Feb 1996 10:00:00 +0100) n
(Subject: Parens \\(and\\) back\\\\slash) n
(To: bob@example.org) n
plain
() n
(Hello Bob,) n
italics
(> quoted line) n
(> another) n
plain
(Bye) n
showpage

% end msgs\\$1

TEXT
}
empty_stretch() {
  cat <<TEXT | crlf
% begin msgs\\empty.txt

/pageno 0 def

/headerfrom () def
/headerdate () def
/headersubject () def

startpage

showpage

% end msgs\\empty.txt

TEXT
}
done_line() { printf '%% done\r\n'; }

# An existing output file is replaced, not appended to.
head -c 100000 /dev/zero >out.ps
run -o out.ps msgs/one.txt msgs/crlf.txt msgs/empty.txt
expect_status 0 "three messages"
{ cat prologue.expected; one_stretch one.txt; one_stretch crlf.txt; empty_stretch; done_line; } >doc.expected
expect_same out.ps doc.expected "document of three messages"
[[ ! -s out.stdout && ! -s out.stderr ]] || fail "a normal run wrote to the console"

run -o out.ps msgs/empty.txt
expect_status 0 "empty message"
{ cat prologue.expected; empty_stretch; done_line; } >doc.expected
expect_same out.ps doc.expected "document of an empty message"

# Bare CR line ends, in the header texts as in the lines printed.
printf 'From: Mac\rDate: old\rSubject: cr\r\rbody\r' >msgs/cr.msg
run -o out.ps msgs/cr.msg
expect_status 0 "bare CR message"
for line in '/headerfrom (Mac) def' '/headerdate (old) def' '/headersubject (cr) def' '(body) n'; do
  grep -qxF "$line"$'\r' out.ps || fail "bare CR message: no line '$line'"
done

# A message that begins with an empty line has no headers: the From and
# Date lines of its body are printed, never taken as its headers. (A first
# line of one character begins the block as before.)
while IFS='|' read -r message from date; do
  printf "$message" >msgs/blank.msg
  run -o out.ps msgs/blank.msg
  expect_status 0 "message $message"
  for line in "/headerfrom ($from) def" "/headerdate ($date) def" '(From: inbody) n'; do
    grep -qxF "$line"$'\r' out.ps || fail "message $message: no line '$line'"
  done
done <<'CASES'
\nFrom: inbody\nDate: bodydate\n||
\r\nFrom: inbody\r\nDate: bodydate\r\n||
\rFrom: inbody\rDate: bodydate\r||
X\nFrom: inbody\nDate: bodydate\n\nbody\n|inbody|bodydate
CASES

# -m counts every piece, headers and the empty line included.
run -o out.ps -m 2 msgs/one.txt
expect_status 0 "-m 2"
[[ $(grep -c $' n\r$' out.ps) == 2 ]] || fail "-m 2 printed $(grep -c $' n\r$' out.ps) lines"
run -o out.ps -m -1 msgs/one.txt
[[ $(grep -c $' n\r$' out.ps) == 0 ]] || fail "-m -1 printed lines"

# --- File errors.
file_error() {  # message, exit code expected, what
  { printf '%s\r\n' "$1"; cat usage.expected; } >usage.case
  expect_same out.stdout usage.case "$2"
  expect_status 1 "$2"
}
rm -f out.ps
run -o out.ps msgs/one.txt nodir/missing.txt msgs/empty.txt
file_error 'could not read nodir\missing.txt' "missing message file"
grep -q 'done' out.ps 2>/dev/null && fail "unfinished document has its closing comment"
grep -q 'empty.txt' out.ps 2>/dev/null && fail "a message after the failure was written"

run -o out.ps msgs
file_error 'could not read msgs' "directory as message file"

# A file name before an option makes the option a file name too.
run -o out.ps msgs/one.txt -o other.ps
file_error 'could not read -o' "option after a file name"
[[ ! -e other.ps ]] || fail "option after a file name was acted on"

run -o nodir/out.ps msgs/one.txt
file_error 'could not write to nodir/out.ps' "output in a missing directory"
run -o msgs msgs/one.txt
file_error 'could not write to msgs' "output onto a directory"

# An output that is one of the messages (by any name) is refused before it
# is created, so the message survives and pscribe never reads its own output.
cp msgs/one.txt victim.txt
for output in victim.txt VICTIM.TXT ./victim.txt; do
  run -o "$output" msgs/empty.txt victim.txt
  file_error "could not write to $output" "output $output is a message"
  cmp -s victim.txt msgs/one.txt || fail "output $output destroyed the message"
done
ln -s victim.txt link.txt
run -o link.txt victim.txt
file_error 'could not write to link.txt' "output through a link to a message"
cmp -s victim.txt msgs/one.txt || fail "output through a link destroyed the message"
# So is an output that the console reads, without a terminal, from standard
# input, by any name of the console or of standard input.
for input in con CON: /dev/stdin; do
  setsid "$pscribe" -o victim.txt msgs/empty.txt "$input" <victim.txt >out.stdout 2>out.stderr
  status=$?
  file_error "could not write to victim.txt" "output victim.txt read as $input"
  cmp -s victim.txt msgs/one.txt || fail "output victim.txt read as $input destroyed the message"
done

# Standard output read back as a message, through any name of it, is
# refused when the message is opened: a pipe never ends otherwise.
for name in /dev/stdout /proc/self/fd/1; do
  timeout 60 "$pscribe" -o con msgs/empty.txt "$name" 2>out.stderr | cat >out.stdout
  status=${PIPESTATUS[0]}
  expect_status 1 "standard output read back as $name"
  grep -qF "could not read ${name//\//\\}"$'\r' out.stdout || fail "standard output read back as $name: $(tail -c 300 out.stdout)"
done

# A message that is the output only once the output exists is refused when
# it is opened: here the new long name takes the alias LONGNA~1.TXT that the
# message longname-b.txt had before. Also the console read from the output.
mkdir own && cd own || exit 1
printf 'From: b\n\nmessage B\n' >longname-b.txt
seq -f 'line %g' 1 3000 >first.txt
printf 'From: old\n\nold document\n' >old.ps
while IFS='|' read -r message input words; do
  rm -f longname-a.txt
  # shellcheck disable=SC2086
  timeout 60 "$pscribe" $words <"$input" >../out.stdout 2>../out.stderr
  status=$?
  (cd .. && file_error "$message" "own output as a message: pscribe $words")
  [[ ! -e longname-a.txt || $(wc -c <longname-a.txt) -lt 100000 ]] || fail "pscribe $words read its own output"
  grep -q 'message B' longname-a.txt old.ps 2>/dev/null && fail "pscribe $words printed longname-b.txt"
done <<'CASES'
could not read LONGNA~1.TXT|/dev/null|-o longname-a.txt first.txt LONGNA~1.TXT
could not read LONGNA~1.TXT|/dev/null|-o longname-a.txt LONGNA~1.TXT
could not write to old.ps|old.ps|-o old.ps first.txt con
CASES
cd .. || exit 1

# A message that can be read only once prints exactly as the same bytes in a
# regular file do; only the name in the comments differs.
{
  printf 'From: Pipe Writer <pipe@example.org>\nDate: Wed, 7 Feb 1996\nSubject: read once\n\n'
  for i in $(seq 1 165); do printf 'body line %d of a message that passes the first 6144 bytes\n' "$i"; done
} >article.txt
named() { sed -E 's/^% (begin|end) .*/% \1 NAME/' "$1"; }
"$pscribe" -o article.ps article.txt || fail "article.txt: exit code $?"
named article.ps >article.expected
mkfifo article.fifo
for how in pipe substitution fifo console console-file; do
  rm -f once.ps
  case $how in
    pipe) cat article.txt | timeout 60 "$pscribe" -o once.ps /dev/stdin ;;
    substitution) timeout 60 "$pscribe" -o once.ps <(cat article.txt) ;;
    fifo) (cat article.txt >article.fifo &) && timeout 60 "$pscribe" -o once.ps article.fifo ;;
    console) cat article.txt | timeout 60 setsid "$pscribe" -o once.ps con ;;
    console-file) timeout 60 setsid "$pscribe" -o once.ps con <article.txt ;;
  esac
  status=$?
  expect_status 0 "message read once ($how)"
  named once.ps >once.named
  expect_same once.named article.expected "message read once ($how)"
done

# An untested write failure ends with the runtime error report.
if [[ -w /dev/full ]]; then
  run -o /dev/full msgs/one.txt
  expect_status 101 "output to /dev/full"
  grep -q '^Runtime error 101 at .*\.' out.stderr || fail "/dev/full: no runtime error line: $(cat out.stderr)"
  [[ ! -s out.stdout ]] || fail "/dev/full: wrote to standard output"
  # So is a usage text that standard output cannot take.
  "$pscribe" -x >/dev/full 2>out.stderr
  status=$?
  expect_status 101 "usage text to /dev/full"
  grep -q '^Runtime error 101 at .*\.' out.stderr || fail "usage to /dev/full: no runtime error line"
fi

# Each line on standard error goes out in one write, so that the lines of
# runs sharing it stay whole: the runtime error report and the spooler's
# line, as strace sees the writes to descriptor 2.
whole_lines() {  # what, command...
  local what=$1
  shift
  strace -f -qq -s 4096 -e trace=write -o writes.log "$@" >/dev/null 2>&1
  grep -q '^[0-9]* *write(2, ' writes.log || fail "$what: nothing written to standard error"
  local partial
  partial=$(grep '^[0-9]* *write(2, ' writes.log | grep -v '\\n", [0-9]*) *= [0-9]*$')
  [[ -z $partial ]] || fail "$what: writes of parts of a line: $partial"
}
if strace -o /dev/null true 2>/dev/null; then
  whole_lines "runtime error report" "$pscribe" -o /dev/full msgs/one.txt
  mkdir -p nolp
  whole_lines "spooler line" env PATH="$work/nolp" "$pscribe" msgs/one.txt
else
  echo "whole lines on standard error: skipped, strace cannot trace here"
fi
# A reader that went away is a write failure too, not a silent death by SIGPIPE.
# (The reader of the fifo opens and closes it before pscribe writes.)
mkfifo gone.fifo
{ exec 5<gone.fifo; } &
exec 4>gone.fifo
wait $!
"$pscribe" -x >&4 2>/dev/null
status=$?
exec 4>&-
expect_status 101 "usage text to a closed pipe"

# --- Devices.
{ cat prologue.expected; one_stretch one.txt; done_line; } >doc.expected
for device in "" "-o lpt1" "-o PRN" "-o LPT1:"; do
  rm -f lp.args lp.stdin lp.end
  # shellcheck disable=SC2086
  run $device msgs/one.txt
  expect_status 0 "printer device '$device'"
  [[ $(cat lp.args 2>/dev/null) == "-s" ]] || fail "printer device '$device': lp arguments $(cat lp.args 2>/dev/null)"
  expect_same lp.stdin doc.expected "printer device '$device'"
  [[ -e lp.end ]] || fail "printer device '$device': the spooler did not see the end of the document"
done

# A run that ends with an error cancels its print job: the spooler is ended
# before it sees the end of its input, so nothing is queued. The spooler
# starts with the first bytes written, so long.txt fills the output's buffer
# and starts it before the error; the third case leaves the spooler deaf to
# the request to end (an ignored signal stays ignored across exec).
awk 'BEGIN { print "From: long@example.org\n"; for (i = 0; i < 2000; i++) printf "line %d of a message longer than the output buffer\n", i }' >msgs/long.txt
while IFS='|' read -r ignored message words; do
  rm -f lp.end
  # shellcheck disable=SC2086
  (trap "$ignored" TERM; exec "$pscribe" $words >out.stdout 2>out.stderr)
  status=$?
  file_error "$message" "cancelled job: pscribe $words"
  [[ ! -e lp.end ]] || fail "cancelled job: pscribe $words: the spooler saw the end of its input"
done <<'CASES'
-|could not read nodir\missing.txt|msgs/one.txt nodir/missing.txt
-|could not read nodir\missing.txt|msgs/long.txt nodir/missing.txt
|could not read nodir\missing.txt|msgs/long.txt nodir/missing.txt
CASES
rm -f lp.args
LP_EXIT=1 run msgs/one.txt
expect_status 101 "failing spooler"
grep -q '^Runtime error 101 at ' out.stderr || fail "failing spooler: no runtime error line"

# So does a signal that ends the run: here pscribe waits to open a FIFO no
# one writes when it is told to end, once the spooler is running.
mkfifo never.fifo
rm -f lp.args lp.end
"$pscribe" msgs/long.txt never.fifo >out.stdout 2>out.stderr &
pid=$!
wait_until test -e lp.args || fail "run ended by SIGTERM: the spooler did not start"
kill -TERM "$pid"
wait "$pid"
status=$?
expect_status 143 "run ended by SIGTERM"
wait_until not kill -0 "$(cat lp.pid)" 2>/dev/null || fail "run ended by SIGTERM: the spooler did not end"
[[ -e lp.args && ! -e lp.end ]] || fail "run ended by SIGTERM: the spooler saw the end of its input"

# A spooler that cannot be started is an output that cannot be created,
# and standard error tells why.
mkdir nobin
PATH="$work/nobin" run msgs/one.txt
file_error 'could not write to lpt1' "no spooler"
[[ $(cat out.stderr) == $'pscribe: cannot start the print spooler lp: No such file or directory\r' ]] ||
  fail "no spooler: standard error has: $(cat -A out.stderr)"

run -o con msgs/one.txt
expect_status 0 "console device"
expect_same out.stdout doc.expected "document on the console"
run -o NUL msgs/one.txt
expect_status 0 "null device"
[[ ! -s out.stdout && ! -e NUL && ! -e nul ]] || fail "null device wrote somewhere"

finish_test
