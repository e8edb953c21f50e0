# Sourced by the end-to-end tests: runs a program under growing limits of
# its address space (ulimit -v), to reach the host allocations that fail.

# uses_sanitizer PROGRAM: true when the program is built with
# AddressSanitizer, which cannot run under an address-space limit.
uses_sanitizer() { grep -qa __asan_init "$1"; }

# limits_ending_in_203 INPUT COMMAND...: runs the command with standard
# input from the file INPUT (its output and errors in limit.out and
# limit.err of the working directory) under ulimit -v from
# 1024 KiB upwards until it succeeds. Runs that fail to load the program
# (exit 126 or 127, below the first run that starts) do not count; every
# other run must end with exit 0, or with exit 203 and only "Runtime error
# 203 at memory allocation." on standard error. Prints the limits of the 203
# runs, one a line; returns 1 after any other ending, telling it on stderr.
# A function before_limited_run, when defined, runs before each run, outside
# the limit.
limits_ending_in_203() {
  local input=$1 limit=1024 step=256 loaded= rc
  shift
  local report=$'Runtime error 203 at memory allocation.\r'
  while ((limit < 262144)); do
    if declare -F before_limited_run >/dev/null; then before_limited_run; fi
    (ulimit -v "$limit" && exec "$@") <"$input" >limit.out 2>limit.err
    rc=$?
    if [[ -z $loaded ]] && ((rc == 126 || rc == 127)); then
      :
    elif ((step > 16)); then
      # The first run that loaded: come up to it again in small steps.
      limit=$((limit - step))
      step=16
    elif ((rc == 0)); then
      return 0
    elif ((rc == 203)) && [[ $(<limit.err) == "$report" ]]; then
      loaded=1
      echo "$limit"
    else
      echo "under ulimit -v $limit: exit $rc: $(head -c 300 limit.err)" >&2
      return 1
    fi
    limit=$((limit + step))
  done
  echo "never succeeded under ulimit -v up to $limit" >&2
  return 1
}
