# Samples and their statistics for the benchmarks, and the peers they run
# beside (sourced by bench/run_all.sh, bench/pscribe_bench.sh and
# bench/pscribe_pdf_bench.sh).
# The runner keeps samples as integers (microseconds or kilobytes) under a
# key; a key whose measurement failed holds a note in failed instead, which
# every figure of it shows.

declare -A samples failed

# add KEY VALUE: one more sample.
add() { samples[$1]+="$2 "; }

# now: the time in microseconds in $NOW, without starting a process.
now() {
  local t=$EPOCHREALTIME
  NOW=$((10#${t/./}))
}

# median_range VALUE...: "median min max" of the values (numbers, any
# form awk reads), or nothing for none. The median of an even count is the
# mean of the two middle values.
median_range() {
  (($# > 0)) || return 0
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.10g %.10g %.10g\n", m, v[1], v[NR] }'
}

# add_peer TOOL PACKAGE LABEL COMMAND: where TOOL is installed, appends
# LABEL and COMMAND to the caller's arrays labels and commands (the runs it
# interleaves); else says that the peer is skipped and what installs it.
add_peer() {
  if command -v "$1" >/dev/null; then
    labels+=("$3")
    commands+=("$4")
  else
    echo "$1: not installed, skipped (apt-get install -y $2)"
  fi
}

# wall_seconds COMMAND...: runs the command, its output discarded, and
# prints the wall-clock seconds it took.
wall_seconds() {
  local start
  now
  start=$NOW
  "$@" >/dev/null 2>&1
  now
  printf '%d.%06d\n' $(((NOW - start) / 1000000)) $(((NOW - start) % 1000000))
}

# stats KEY: "median min max" of the samples, or nothing.
stats() { median_range ${samples[$1]:-}; }

# median KEY: the median alone, or nothing.
median() {
  local s
  s=$(stats "$1")
  echo "${s%% *}"
}

# seconds KEY: the median and range in seconds; a failure note if there is one.
seconds() {
  [[ -n ${failed[$1]:-} ]] && { echo "${failed[$1]}"; return; }
  stats "$1" | awk 'NF { d = $1 >= 1e7 ? 1 : $1 >= 1e6 ? 2 : 3
    printf "%.*f (%.*f-%.*f)", d, $1 / 1e6, d, $2 / 1e6, d, $3 / 1e6 }'
}

# millis KEY: the median and range in ms.
millis() {
  [[ -n ${failed[$1]:-} ]] && { echo "${failed[$1]}"; return; }
  stats "$1" | awk 'NF { printf "%.2f (%.2f-%.2f)", $1 / 1e3, $2 / 1e3, $3 / 1e3 }'
}

# megabytes KEY: the median of kilobyte samples in MB.
megabytes() { stats "$1" | awk 'NF { printf "%.1f", $1 / 1024 }'; }

# ratio KEY OTHER [DECIMALS]: median of KEY over median of OTHER; "-" when
# either is missing.
ratio() {
  local a b
  a=$(median "$1") b=$(median "$2")
  [[ -n $a && -n $b && -z ${failed[$1]:-} && -z ${failed[$2]:-} ]] || { echo -; return; }
  awk -v a="$a" -v b="$b" -v d="${3:-2}" 'BEGIN { if (b > 0) printf "%.*f", d, a / b; else printf "-" }'
}

# ratio_after KEY LESS OTHER [DECIMALS]: the median of KEY less the median
# of LESS, over the median of OTHER.
ratio_after() {
  local a l b
  a=$(median "$1") l=$(median "$2") b=$(median "$3")
  [[ -n $a && -n $l && -n $b && -z ${failed[$1]:-} && -z ${failed[$2]:-} && -z ${failed[$3]:-} ]] ||
    { echo -; return; }
  awk -v a="$a" -v l="$l" -v b="$b" -v d="${4:-2}" 'BEGIN { if (b > 0) printf "%.*f", d, (a - l) / b; else printf "-" }'
}

# rotated N ITEM...: the items, starting at the (N mod count)-th, so that
# over successive rounds each item takes each place in the order.
rotated() {
  local n=$1
  shift
  local count=$#
  local -a items=("$@")
  ROTATED=()
  local i
  for ((i = 0; i < count; i++)); do ROTATED+=("${items[(n + i) % count]}"); done
}
