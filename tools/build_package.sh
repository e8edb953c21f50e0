#!/usr/bin/env bash
# Builds the Debian package dostools_VERSION_ARCH.deb into build/package/
# (a Release build without the tests, its programs stripped by CPack).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
rm -rf "$build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$build"
(cd "$build" && cpack -G DEB)
