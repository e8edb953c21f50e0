#!/usr/bin/env bash
# Throughput of pscribe on a large generated message set, next to baselines
# measured in the same run on the same input: `cat` of the messages, pscribe
# writing to the null device, and enscript (when installed) making its own
# PostScript of the same files. The runs are interleaved; each figure is the
# median of RUNS, with the fastest and slowest run beside it. Then the cost
# of a new output in the messages' own directory against an existing one
# (8,000 messages), and peak memory for a small and a 100 MB message.
# Usage: bench/pscribe_bench.sh [PSCRIBE] [MESSAGES] [LINES_PER_MESSAGE] [RUNS]
# (the defaults, 22909 messages of 120 lines, make about 100 MB)
set -euo pipefail
source "$(dirname "$0")/statistics.sh"
pscribe=$(realpath "${1:-build/default/pscribe}")
messages=${2:-22909}
lines=${3:-120}
runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# generate DIR MESSAGES LINES: messages with bold headers, quoted runs,
# short lines and lines to wrap.
generate() {
  mkdir "$1"
  awk -v dir="$1" -v messages="$2" -v lines="$3" 'BEGIN {
    long = "a line of the body that is long enough to be wrapped, with (brackets), a \\ backslash and more words after it"
    for (m = 1; m <= messages; m++) {
      file = sprintf("%s/m%05d.txt", dir, m)
      printf "From: Sender %d <s%d@example.org>\nDate: Mon, 5 Feb 1996\nSubject: message %d\nTo: you\n\n", m, m, m > file
      for (i = 1; i <= lines; i++) {
        if (i % 10 < 3) printf "> quoted line %d of message %d\n", i, m > file
        else if (i % 10 == 5) print long > file
        else printf "body line %d of message %d\n", i, m > file
      }
      close(file)
    }
  }'
}
generate msgs "$messages" "$lines"
bytes=$(cat msgs/* | wc -c)

# Interleaved runs: one of each command per round, times kept per label.
labels=("cat (baseline)" "pscribe -o nul" "pscribe -o file")
commands=("cat msgs/*" "\"$pscribe\" -o nul msgs/*" "\"$pscribe\" -o out.ps msgs/*")
add_peer enscript enscript "enscript -p file" "enscript -q -p enscript.ps msgs/*"
declare -A times
for ((round = 0; round < runs; round++)); do
  for i in "${!labels[@]}"; do
    times[$i]+="$(wall_seconds bash -c "${commands[i]}") "
  done
done

printf 'input: %d messages, %d bytes; %d runs each, interleaved; %s cores\n' "$messages" "$bytes" "$runs" "$(nproc)"
read -r baseline _ <<<"$(median_range ${times[0]})"
enscript_median=""
((${#labels[@]} > 3)) && read -r enscript_median _ <<<"$(median_range ${times[3]})"
for i in "${!labels[@]}"; do
  read -r med low high <<<"$(median_range ${times[$i]})"
  printf '%-18s %7.3f s (%.3f-%.3f) %7.1f MB/s %6.2f x cat' "${labels[i]}" "$med" "$low" "$high" \
    "$(echo "$bytes / $med / 1000000" | bc -l)" "$(echo "$med / $baseline" | bc -l)"
  [[ -n $enscript_median ]] && printf ' %6.2f x enscript' "$(echo "$med / $enscript_median" | bc -l)"
  echo
done
printf 'document: %d bytes\n' "$(wc -c <out.ps)"

# A new output in the messages' directory against an existing one.
generate few 8000 20
new=() existing=()
for ((round = 0; round < runs; round++)); do
  rm -f few/new.ps
  new+=("$(wall_seconds bash -c "cd few && \"$pscribe\" -o new.ps m*.txt")")
  existing+=("$(wall_seconds bash -c "cd few && \"$pscribe\" -o new.ps m*.txt")")
done
read -r new_median _ <<<"$(median_range "${new[@]}")"
read -r existing_median _ <<<"$(median_range "${existing[@]}")"
printf '8000 messages, -o a new file beside them: %.3f s, an existing one: %.3f s (%.2f x)\n' \
  "$new_median" "$existing_median" "$(echo "$new_median / $existing_median" | bc -l)"

# Peak memory does not grow with the size of a message.
if [[ -x /usr/bin/time ]]; then
  head -c 75000000 /dev/zero | tr '\0' 'x' | fold -w 75 >huge.txt
  for message in msgs/m00001.txt huge.txt; do
    /usr/bin/time -f "peak memory, $(wc -c <"$message") byte message: %M KB" "$pscribe" -o nul "$message" 2>&1
  done
fi
