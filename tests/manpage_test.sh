#!/usr/bin/env bash
# The manual pages: each one formats without a single groff warning, and the
# OPTIONS section of each program's page describes every option that the
# program's own usage text names.
# Usage: manpage_test.sh MAN_DIR [PROGRAM HELP_WORD ...]
#   PROGRAM's page is MAN_DIR/<name>.1; HELP_WORD makes it print its usage.
set -u
source "$(dirname "$0")/lib/testing.sh"
man_dir=$1
shift

for page in "$man_dir"/*.1; do
  warnings=$(groff -t -man -ww -z "$page" 2>&1) || fail "$page: groff failed"
  [[ -z $warnings ]] || fail "$page: groff warnings:"$'\n'"$warnings"
done

# The option words of a usage text: words that start with a minus after a
# blank or a bracket.
usage_options() {
  tr -d '\r' | grep -oE '(^|[[:space:][])-[-?[:alnum:]]+' | sed 's/^[[:space:][]//' | sort -u
}

# The options that the page's OPTIONS section describes: the first word of
# each paragraph tag, as the page reads on a terminal.
page_options() {
  groff -t -man -Tascii -P-cbou "$1" |
    awk '/^[A-Z]/ { in_options = ($0 == "OPTIONS") } in_options && /^       -/ { print $1 }' |
    sed 's/,$//' | grep -E '^-[-?[:alnum:]]+$' | sort -u
}

while (($# >= 2)); do
  program=$1 help_word=$2
  shift 2
  name=$(basename "$program")
  page="$man_dir/$name.1"
  [[ -f $page ]] || { fail "$name: no manual page $page"; continue; }
  listed=$("$program" "$help_word" 2>&1 | usage_options)
  [[ -n $listed ]] || fail "$name $help_word: no options found in its usage text"
  missing=$(comm -23 <(printf '%s\n' "$listed") <(page_options "$page"))
  [[ -z $missing ]] || fail "$page: OPTIONS does not describe" $missing
done

finish_test
