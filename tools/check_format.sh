#!/usr/bin/env bash
# Fails when clang-format, with the repository's .clang-format, would change
# any C++ source or header: names each such file with the lines it would
# change. Hand-aligned tables stay inside // clang-format off / on.
# clang-format -i on the files named fixes them. The layout is clang-format
# 14's, the version of Debian 12, which the test command installs.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' sources < <(find . -path ./build -prune -o -type f \( -name '*.cc' -o -name '*.h' \) -print0 | sort -z)
unformatted=0
for source in "${sources[@]}"; do
  if ! changes=$(clang-format --style=file "$source" | diff -u --label "$source" --label "$source (clang-format)" "$source" -); then
    echo "$changes"
    unformatted=$((unformatted + 1))
  fi
done
if ((unformatted)); then
  echo "check_format.sh: clang-format would change $unformatted file(s); run clang-format -i on them" >&2
  exit 1
fi
