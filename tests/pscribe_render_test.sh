#!/usr/bin/env bash
# pscribe's documents as Ghostscript renders them: pages, their top and
# bottom lines, and the shipped examples. Without Ghostscript the test
# reports a skip (exit 77), never a pass.
# Usage: pscribe_render_test.sh PSCRIBE EXAMPLES_DIR
set -u
source "$(dirname "$0")/lib/testing.sh"
command -v gs >/dev/null || { echo "skipped: Ghostscript (gs) is not installed"; exit 77; }
pscribe=$(realpath "$1")
examples=$(realpath "$2")
cd "$work" || exit 1

mkdir msgs
# One page, after a message of three.
printf 'From: Ann Example <ann@example.org>\nSubject: short\n\nHello Bob,\n' >msgs/one.txt
# A message of 4 bold header lines, the empty line and 100 body lines fills
# 52 + 52 + 1 lines: three pages; the next message starts again at page 1.
{
  printf 'From: Long Writer <long@example.org>\nDate: Tue, 6 Feb 1996\nSubject: pages\nTo: x\n\n'
  for i in $(seq 1 100); do printf 'body line %d\n' "$i"; done
} >msgs/long.txt

render() {  # document; leaves one text file per page in pages/
  rm -rf pages && mkdir pages
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=pages/%03d.txt "$1" >gs.out 2>&1
}
page_count() { find pages -name '*.txt' | wc -l; }

"$pscribe" -o out.ps msgs/long.txt msgs/one.txt || fail "two messages for rendering: exit code $?"
render out.ps || fail "gs failed: $(cat gs.out)"
grep -q Error gs.out && fail "gs reported an error: $(cat gs.out)"
[[ $(page_count) == 4 ]] || fail "rendered $(page_count) pages, expected 4"
expected_pages=("Long Writer|Page 1|body line 1" "Long Writer|Page 2|body line 48" "Long Writer|Page 3|body line 100"
  "Ann Example|Page 1|Hello Bob")
for n in 1 2 3 4; do
  page=pages/$(printf '%03d' "$n").txt
  IFS='|' read -r from number line <<<"${expected_pages[n - 1]}"
  for text in "$from" "$number" "$line"; do
    grep -q "$text" "$page" 2>/dev/null || fail "page $n lacks '$text'"
  done
done
grep -q 'Page 4' pages/*.txt && fail "a page is numbered 4"

# The shipped examples, as the README's quick start prints them.
(cd "$examples/.." && "$pscribe" -o "$work/examples.ps" examples/*.txt) || fail "examples: exit code $?"
render examples.ps || fail "gs failed on the examples: $(cat gs.out)"
grep -q Error gs.out && fail "gs reported an error on the examples: $(cat gs.out)"
[[ $(page_count) -ge 4 ]] || fail "examples rendered $(page_count) pages"

finish_test
