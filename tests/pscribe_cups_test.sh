#!/usr/bin/env bash
# pscribe printing through the real CUPS spooler. The test runs a cupsd of its
# own, configured, spooling, logging and listening on a socket inside a
# temporary directory, so the machine's own CUPS setup is never read or
# changed. Its queues use a backend of the test's own that writes each job to
# a file. Where cupsd cannot run here it exits 77, which CTest reports as
# skipped.
# Usage: pscribe_cups_test.sh PSCRIBE EXAMPLES_DIR DIRPICK
set -u
pscribe=$(realpath "$1")
examples=$(realpath "$2")
dirpick=$(realpath "$3")
export PATH="$PATH:/usr/sbin:/sbin"
source "$(dirname "$0")/lib/testing.sh"

skip() {
  echo "SKIPPED: $*"
  exit 77
}
[[ $(id -u) == 0 ]] || skip "a private cupsd needs root"
for tool in cupsd lpadmin lpstat lp; do
  command -v "$tool" >/dev/null || skip "$tool not found (apt-get install cups cups-client cups-bsd)"
done

cupsd_pid=
stop_cupsd() {
  [[ -n $cupsd_pid ]] || return 0
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
  cupsd_pid=
}
at_exit stop_cupsd
give_up() {
  echo "FAIL: $*" >&2
  grep -v 'Filter .* not found' "$work/log/error_log" >&2 2>/dev/null
  exit 1
}

# --- The private scheduler. cupsd runs a backend as root only when it is
# owned by root and neither group- nor world-writable, and its directory too;
# mode 0700 makes it run as root, so it may write into this test's directory.
mkdir -p "$work"/{etc,spool/tmp,state,cache,log,bin/backend,bin/daemon,jobs/testq,jobs/otherq}
ln -s /usr/lib/cups/daemon/cups-exec "$work/bin/daemon/cups-exec"
ln -s /usr/lib/cups/filter "$work/bin/filter"
cat >"$work/bin/backend/jobfile" <<'BACKEND'
#!/bin/sh
# jobfile:DIR writes job N to DIR/job-N. Without arguments it lists no device.
[ $# -eq 0 ] && exit 0
dir=${DEVICE_URI#jobfile:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/job-$1"
BACKEND
chmod 0700 "$work/bin/backend/jobfile"
cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
ServerBin $work/bin
RequestRoot $work/spool
TempDir $work/spool/tmp
StateDir $work/state
CacheDir $work/cache
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
SystemGroup root
CONF
cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel warn
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF

# The clients talk to that socket only, with no user or system lpoptions.
export CUPS_SERVER="$work/cups.sock" CUPS_SERVERROOT="$work/etc" HOME="$work"
unset LPDEST PRINTER

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
# lpstat -r exits with 0 either way; only its text tells.
scheduler_runs() { [[ $(lpstat -r 2>&1) == "scheduler is running" ]]; }
scheduler_started() {
  scheduler_runs && return
  kill -0 "$cupsd_pid" 2>/dev/null || give_up "cupsd ended at start: $(cat "$work/log/cupsd.out")"
  return 1
}
wait_until scheduler_started || give_up "cupsd does not answer on $CUPS_SERVER"
for queue in testq otherq; do
  lpadmin -p "$queue" -E -v "jobfile:$work/jobs/$queue" || give_up "lpadmin could not add $queue"
done
lpadmin -d testq || give_up "lpadmin could not make testq the default"

# Waits until the scheduler has no job left to do.
no_jobs() { [[ -z $(lpstat -o 2>&1) ]]; }
wait_for_jobs() { wait_until no_jobs || fail "jobs still not done: $(lpstat -o)"; }

jobs_in() { ls "$work/jobs/$1"; }

cd "$(dirname "$examples")" || exit 1
messages=("$(basename "$examples")"/*)
"$pscribe" -o "$work/document.ps" "${messages[@]}" || give_up "pscribe -o file failed"
# The PDF's creation date is fixed, so that two runs give the same bytes.
export SOURCE_DATE_EPOCH=825933600
"$pscribe" -l pdf -o "$work/document.pdf" "${messages[@]}" || give_up "pscribe -l pdf -o file failed"

# --- Printing: without -o the document goes to lpt1, that is lp -s; each
# case names the language, the queue the job must reach, the other one,
# which stays as it was, and the setting.
while read -r language queue other setting; do
  before=$(jobs_in "$queue")
  other_before=$(jobs_in "$other")
  assignments=()
  [[ $setting == - ]] || assignments=("$setting")
  env "${assignments[@]}" "$pscribe" -l "$language" "${messages[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 0 && ! -s $work/out && ! -s $work/err ]] ||
    fail "$language $setting: exit code $status, output $(cat "$work/out" "$work/err")"
  wait_for_jobs
  new=$(comm -13 <(printf '%s\n' "$before") <(jobs_in "$queue"))
  if [[ $(printf '%s\n' "$new" | grep -c .) != 1 ]]; then
    fail "$language $setting: expected one new job in $queue, found: '$new'"
  else
    cmp -s "$work/jobs/$queue/$new" "$work/document.$language" ||
      fail "$language $setting: the job in $queue differs from the document written with -o"
  fi
  [[ $(jobs_in "$other") == "$other_before" ]] || fail "$language $setting: a job reached $other too"
done <<'CASES'
ps testq otherq -
ps otherq testq LPDEST=otherq
ps otherq testq PRINTER=otherq
pdf testq otherq -
pdf otherq testq LPDEST=otherq
CASES

# --- Runs that end before the document does queue nothing: without lp on
# PATH the output cannot be created and standard error says why; a message
# that cannot be read after one that was printed cancels the job begun.
mkdir "$work/no-lp"
while IFS='|' read -r path stdout stderr words; do
  jobs_before=$(ls -R "$work/jobs")
  # shellcheck disable=SC2086
  PATH=${path:-$PATH} "$pscribe" $words >"$work/out" 2>"$work/err"
  status=$?
  wait_for_jobs
  [[ $status == 1 ]] || fail "pscribe $words: exit code $status, expected 1"
  [[ $(head -n 1 "$work/out" | tr -d '\r') == "$stdout" ]] || fail "pscribe $words: standard output: $(cat "$work/out")"
  [[ $(tr -d '\r' <"$work/err") == "$stderr" ]] || fail "pscribe $words: standard error: $(cat "$work/err")"
  [[ $(ls -R "$work/jobs") == "$jobs_before" ]] || fail "pscribe $words: a job arrived"
done <<CASES
$work/no-lp|could not write to lpt1|pscribe: cannot start the print spooler lp: No such file or directory|${messages[*]}
|could not read nosuch.txt||${messages[0]} nosuch.txt
CASES

# --- dirpick's result on the printer: a cancel gives the spooler nothing and
# queues no job, as a success; a choice queues the path line. The keys come
# from a pipe.
mkdir "$work/pick"
: >"$work/pick/chosen.txt"
while read -r keys job; do
  before=$(jobs_in testq)
  (cd "$work/pick" && printf "$keys" | DOSDRIVES="C=$work/pick" setsid -w "$dirpick" -o lpt1 >"$work/out" 2>"$work/err")
  status=$?
  wait_for_jobs
  [[ $status == 0 && ! -s $work/err ]] || fail "dirpick, keys '$keys': exit code $status, standard error $(cat "$work/err")"
  new=$(comm -13 <(printf '%s\n' "$before") <(jobs_in testq))
  if [[ $job == - ]]; then
    [[ -z $new ]] || fail "dirpick, keys '$keys': a job arrived: $new"
  elif [[ $(printf '%s\n' "$new" | grep -c .) != 1 ]]; then
    fail "dirpick, keys '$keys': expected one new job in testq, found: '$new'"
  else
    [[ $(od -An -c <"$work/jobs/testq/$new") == "$(printf "$job" | od -An -c)" ]] ||
      fail "dirpick, keys '$keys': job [$(od -An -c <"$work/jobs/testq/$new")]"
  fi
done <<'CASES'
\033 -
\r c:\\chosen.txt\r\n
CASES

# --- Failures: lp says why on standard error, then closing the output is
# runtime error 101; nothing is printed and nothing claims success.
# expect_spooler_failure WHAT [VARIABLE=VALUE ...]
expect_spooler_failure() {
  local what=$1
  shift
  local jobs_before
  jobs_before=$(ls -R "$work/jobs")
  env "$@" "$pscribe" "${messages[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 101 ]] || fail "$what: exit code $status, expected 101"
  [[ ! -s $work/out ]] || fail "$what: wrote to standard output: $(cat "$work/out")"
  [[ $(head -n 1 "$work/err") == "lp: "* ]] || fail "$what: stderr does not start with lp's message: $(cat "$work/err")"
  [[ $(tail -n 1 "$work/err" | tr -d '\r') == "Runtime error 101 at "*. ]] ||
    fail "$what: stderr does not end with the runtime error: $(cat "$work/err")"
  [[ $(ls -R "$work/jobs") == "$jobs_before" ]] || fail "$what: a job arrived"
}

expect_spooler_failure "a queue that does not exist" LPDEST=nosuch
lpadmin -x testq || give_up "lpadmin could not remove testq"
expect_spooler_failure "no default destination"
stop_cupsd
expect_spooler_failure "cupsd stopped" LPDEST=otherq

finish_test
