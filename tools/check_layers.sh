#!/usr/bin/env bash
# The tools see only the DOS services: no file of picker/, printer/ or a
# program's main (*_main.cc) includes a platform-internal header (platform/internal/),
# directly or through the headers it includes; and their product files
# include no test hook or test support of the platform (platform/test_*).
set -euo pipefail
cd "$(dirname "$0")/.."

includes() { sed -n 's/^#include "\([^"]*\)".*/\1/p' "$1"; }

failures=0
declare -A seen
# check FILE ORIGIN: follows FILE's project includes, reporting internal ones.
check() {
  local header
  for header in $(includes "$1"); do
    [[ -e $header ]] || continue
    if [[ $header == platform/internal/* ]]; then
      echo "$2 includes the platform-internal header $header${3:+ (through $3)}" >&2
      failures=$((failures + 1))
    elif [[ -z ${seen[$2:$header]:-} ]]; then
      seen[$2:$header]=1
      check "$header" "$2" "$header"
    fi
  done
}

for file in picker/*.h picker/*.cc printer/*.h printer/*.cc *_main.cc; do
  check "$file" "$file" ""
  case $file in
    *_test.cc | *_test_support.*) ;;
    *)
      if includes "$file" | grep -q '^platform/test_'; then
        echo "$file includes a platform test header: $(includes "$file" | grep '^platform/test_' | tr '\n' ' ')" >&2
        failures=$((failures + 1))
      fi
      ;;
  esac
done
((failures == 0)) || { echo "layer check: $failures violation(s)" >&2; exit 1; }
echo "layer check: the tools include only the DOS services"
