#!/usr/bin/env bash
# Throughput of pscribe on a large generated message set, next to baselines
# measured in the same run on the same input: `cat` of the messages, and
# pscribe writing the document to the null device instead of a file.
# Usage: bench/pscribe_bench.sh [PSCRIBE] [MESSAGES] [LINES_PER_MESSAGE]
set -euo pipefail
pscribe=$(realpath "${1:-build/default/pscribe}")
messages=${2:-2000}
lines=${3:-400}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Messages with bold headers, quoted runs, short lines and lines to wrap.
mkdir msgs
awk -v messages="$messages" -v lines="$lines" 'BEGIN {
  long = "a line of the body that is long enough to be wrapped, with (brackets), a \\ backslash and more words after it"
  for (m = 1; m <= messages; m++) {
    file = sprintf("msgs/m%05d.txt", m)
    printf "From: Sender %d <s%d@example.org>\nDate: Mon, 5 Feb 1996\nSubject: message %d\nTo: you\n\n", m, m, m > file
    for (i = 1; i <= lines; i++) {
      if (i % 10 < 3) printf "> quoted line %d of message %d\n", i, m > file
      else if (i % 10 == 5) print long > file
      else printf "body line %d of message %d\n", i, m > file
    }
    close(file)
  }
}'
bytes=$(cat msgs/* | wc -c)

seconds() {  # command...: wall-clock seconds of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
report() {  # label, seconds: time, throughput and time as a multiple of cat's
  printf '%-34s %8.3f s %9.1f MB/s %7.1f x cat\n' "$1" "$2" \
    "$(echo "$bytes / $2 / 1000000" | bc -l)" "$(echo "$2 / $baseline" | bc -l)"
}

printf 'input: %d messages, %d bytes\n' "$messages" "$bytes"
baseline=$(seconds cat msgs/*)
report "cat (baseline)" "$baseline"
report "pscribe -o nul" "$(seconds "$pscribe" -o nul msgs/*)"
report "pscribe -o file" "$(seconds "$pscribe" -o out.ps msgs/*)"
printf 'document: %d bytes\n' "$(wc -c <out.ps)"
