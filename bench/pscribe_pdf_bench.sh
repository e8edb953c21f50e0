#!/usr/bin/env bash
# pscribe -l pdf against the other ways to a PDF of the same messages, all
# in one run on one corpus (bench/message_corpus, default 24 MB), the runs
# interleaved, each figure the median of RUNS with its range: the
# PostScript route (pscribe -o con | ps2pdf - out.pdf), paps on the same
# text (cat of the messages | paps, PostScript through Pango), and pscribe
# -l ps. Then the ratios against the goals, the documents' sizes, and peak
# memory of -l pdf on an eighth of the corpus and on all of it (flat memory:
# the pages are written as they fill). A missing peer is named and skipped.
# Usage: bench/pscribe_pdf_bench.sh [BUILD_DIR] [MEGABYTES] [RUNS]
set -uo pipefail
source "$(dirname "$0")/statistics.sh"
build=$(realpath "${1:-build/default}")
megabytes=${2:-24}
runs=${3:-3}
pscribe=$build/pscribe
[[ -x $pscribe && -x $build/bench/message_corpus ]] || {
  echo "build first: cmake --build --preset default (looked in $build)" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export DOSDRIVES="C=$work" SOURCE_DATE_EPOCH=0

mkdir msgs && "$build/bench/message_corpus" msgs bytes $((megabytes * 1000000)) >corpus.txt
mkdir small
ls msgs | head -n $(($(ls msgs | wc -l) / 8)) | while read -r m; do cp "msgs/$m" small/; done
bytes=$(cat msgs/* | wc -c)
cat msgs/* >all.txt

labels=("pscribe -l pdf" "pscribe -l ps")
commands=("'$pscribe' -l pdf -o out.pdf msgs/*" "'$pscribe' -o out.ps msgs/*")
add_peer ps2pdf ghostscript "pscribe -o con | ps2pdf" "set -o pipefail; '$pscribe' -o con msgs/* | ps2pdf - route.pdf"
add_peer paps paps "paps" "paps all.txt >paps.ps"
declare -A times
for ((round = 0; round < runs; round++)); do
  for i in "${!labels[@]}"; do times[$i]+="$(wall_seconds bash -c "${commands[i]}") "; done
done

printf 'input: %s; %d runs each, interleaved; %s cores, load %s\n' "$(cat corpus.txt)" "$runs" "$(nproc)" \
  "$(cut -d' ' -f1 /proc/loadavg)"
declare -A med
for i in "${!labels[@]}"; do
  read -r m low high <<<"$(median_range ${times[$i]})"
  med[${labels[i]}]=$m
  printf '%-26s %7.3f s (%.3f-%.3f) %7.1f MB/s\n' "${labels[i]}" "$m" "$low" "$high" \
    "$(echo "$bytes / $m / 1000000" | bc -l)"
done
pdf=${med[pscribe -l pdf]}
goal() {  # label, ratio, limit
  printf '%-44s %6.3f %s\n' "$1" "$2" "$(awk -v r="$2" -v l="$3" 'BEGIN { print (r <= l ? "holds" : "does not hold") }')"
}
goal "-l pdf at most 4 x -l ps" "$(echo "$pdf / ${med[pscribe -l ps]}" | bc -l)" 4
[[ -n ${med[pscribe -o con | ps2pdf]:-} ]] &&
  goal "-l pdf at most 0.1 x the ps2pdf route" "$(echo "$pdf / ${med[pscribe -o con | ps2pdf]}" | bc -l)" 0.1
[[ -n ${med[paps]:-} ]] && goal "-l pdf at most 0.05 x paps" "$(echo "$pdf / ${med[paps]}" | bc -l)" 0.05
printf 'sizes: -l pdf %d bytes' "$(wc -c <out.pdf)"
if [[ -e route.pdf ]]; then
  printf ', the ps2pdf route %d bytes\n' "$(wc -c <route.pdf)"
  goal "-l pdf size at most 0.4 x the ps2pdf route's" "$(echo "$(wc -c <out.pdf) / $(wc -c <route.pdf)" | bc -l)" 0.4
else
  echo
fi
if [[ -x /usr/bin/time ]]; then
  for set in small msgs; do
    /usr/bin/time -f "peak memory of -l pdf, $(cat $set/* | wc -c) bytes of messages: %M KB" \
      "$pscribe" -l pdf -o nul $set/* 2>&1
  done
fi
