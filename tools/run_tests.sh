#!/usr/bin/env bash
# Builds everything and runs all tests: the optimised build, the same built
# by Clang, then under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzz target for a few seconds (FUZZ_SECONDS, default 5). Any compiler
# warning fails the build here.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the build and the tests use.
needed=()
command -v g++ >/dev/null || needed+=(g++)
command -v cmake >/dev/null || needed+=(cmake)
command -v ninja >/dev/null || needed+=(ninja-build)
# Clang, and its libFuzzer runtime for the fuzz targets.
if ! command -v clang++ >/dev/null; then
  needed+=(clang libclang-rt-14-dev)
elif ! compgen -G "$(clang++ -print-runtime-dir)/libclang_rt.fuzzer*" >/dev/null; then
  needed+=(libclang-rt-14-dev)
fi
[[ -e /usr/include/gtest/gtest.h ]] || needed+=(libgtest-dev)
command -v gs >/dev/null || needed+=(ghostscript)
command -v tmux >/dev/null || needed+=(tmux)
# ps and pgrep, for the tmux tests' watch of their panes.
command -v pgrep >/dev/null || needed+=(procps)
[[ -x /usr/sbin/cupsd ]] || needed+=(cups)
command -v lp >/dev/null || needed+=(cups-client)
command -v lpr >/dev/null || needed+=(cups-bsd)
command -v groff >/dev/null || needed+=(groff-base)
# The sources' layout, checked before the builds.
command -v clang-format >/dev/null || needed+=(clang-format)
# Whole lines on standard error, seen as the writes strace reports.
command -v strace >/dev/null || needed+=(strace)
# The printer's MIME decoding, found through pkg-config.
command -v pkg-config >/dev/null || needed+=(pkgconf)
[[ -e /usr/include/gmime-3.0/gmime/gmime.h ]] || needed+=(libgmime-3.0-dev)
# The PDF document: glyphs and subsets, fonts, paper size, compression; its
# fonts; and the tools its tests read it with.
[[ -e /usr/include/harfbuzz/hb-subset.h ]] || needed+=(libharfbuzz-dev)
[[ -e /usr/include/fontconfig/fontconfig.h ]] || needed+=(libfontconfig-dev)
[[ -e /usr/include/paper.h ]] || needed+=(libpaper-dev)
[[ -e /usr/include/libdeflate.h ]] || needed+=(libdeflate-dev)
[[ -e /usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf ]] || needed+=(fonts-urw-base35)
[[ -e /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf ]] || needed+=(fonts-droid-fallback)
[[ -e /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf ]] || needed+=(fonts-dejavu-core)
command -v qpdf >/dev/null || needed+=(qpdf)
command -v pdftotext >/dev/null || needed+=(poppler-utils)
# The dialog in a real xterm on a virtual display, keys and clicks from xdotool.
command -v Xvfb >/dev/null || needed+=(xvfb)
command -v xterm >/dev/null || needed+=(xterm)
command -v xdotool >/dev/null || needed+=(xdotool)
if ((${#needed[@]})); then
  if [[ $(id -u) == 0 ]]; then
    apt-get update
    apt-get install -y "${needed[@]}"
  else
    echo "missing test tools; install them as root: apt-get install -y ${needed[*]}" >&2
    exit 1
  fi
fi

tools/check_layers.sh
tools/check_format.sh

for preset in default clang asan fuzz; do
  cmake --preset "$preset" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
