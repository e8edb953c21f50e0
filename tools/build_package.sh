#!/usr/bin/env bash
# Builds the Debian package dostools_VERSION_ARCH.deb into build/package/:
# a Release build without the tests, compiled and linked with the hardening
# flags Debian builds its packages with (dpkg-buildflags, all of them:
# _FORTIFY_SOURCE, stack protector, PIE, read-only relocations, bind now),
# its programs stripped by CPack. Needs dpkg-dev.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/package
rm -rf "$build"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build"
(cd "$build" && cpack -G DEB)
