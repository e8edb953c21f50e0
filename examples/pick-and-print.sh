#!/bin/sh
# Asks for a message with dirpick and prints it with pscribe: to the print
# spooler (lp; LPDEST or PRINTER name the printer), or into the file given
# as the argument. Shows the chosen file's host path through hostpath.
#
# usage: pick-and-print.sh [output-file]
#
# dirpick, pscribe and hostpath are taken from PATH. Both file names go to
# the DOS tools as DOS paths, under the drive map of DOSDRIVES.
set -u

if [ $# -gt 1 ]; then
  printf 'usage: %s [output-file]\n' "$0" >&2
  exit 2
fi
# pscribe splits its arguments at blanks, as DOS does.
case "${1-}" in
*[[:space:]]*)
  printf 'pick-and-print: %s: an output file name cannot hold blanks\n' "$1" >&2
  exit 2
  ;;
esac

# dirpick's result file. Its name is a DOS path too, so it must lie on a
# mapped drive: hostpath has to find this very file under it.
result=$(mktemp "${TMPDIR:-/tmp}/pick.XXXXXX") || exit 1
trap 'rm -f "$result"' EXIT
if ! [ "$(hostpath -- "$result" 2>/dev/null)" -ef "$result" ]; then
  printf 'pick-and-print: %s is on no DOS drive; set TMPDIR or DOSDRIVES\n' "$result" >&2
  exit 1
fi

dirpick -o "$result" -t Print
status=$?
if [ "$status" -eq 255 ]; then
  printf 'Break: nothing printed.\n'
  exit 130
elif [ "$status" -ne 0 ]; then
  exit "$status"
fi
# Zero bytes: the dialog was cancelled.
if [ ! -s "$result" ]; then
  printf 'Cancelled: nothing printed.\n'
  exit 0
fi

# One line: the DOS path, then CR LF.
IFS= read -r choice <"$result"
choice=${choice%"$(printf '\r')"}
host=$(hostpath <"$result") || exit 1

if [ $# -eq 1 ]; then
  pscribe -o "$1" -- "$choice" || exit
  printf 'Printed %s (%s) into %s.\n' "$host" "$choice" "$1"
else
  pscribe -- "$choice" || exit
  printf 'Printed %s (%s) on the printer.\n' "$host" "$choice"
fi
