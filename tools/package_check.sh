#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, installs it with
# apt-get, and runs what it installed: pscribe on the installed examples,
# dirpick in tmux, hostpath, and man -w on each manual page. Removes the
# package again at the end.
# Needs root (it installs a package) and tmux, man-db, dpkg-dev, file and
# lintian, which checks the package first.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/lib/testing.sh
source tests/lib/tmux.sh
[[ $(id -u) == 0 ]] || { echo "package_check.sh installs a package: run it as root" >&2; exit 1; }

build=build/package
tools/build_package.sh
debs=("$build"/*.deb)
((${#debs[@]} == 1)) || { echo "expected one package in $build, found: ${debs[*]}" >&2; exit 1; }
package=$(dpkg-deb -f "${debs[0]}" Package)
version=$(dpkg-deb -f "${debs[0]}" Version)

at_exit 'apt-get remove -y "$package" >/dev/null'
apt-get install -y "$(realpath "${debs[0]}")"

unset DOSDRIVES

# lintian finds no error and no warning: copyright, changelog, hardening flags...
findings=$(lintian --allow-root --fail-on error,warning "${debs[0]}" 2>&1) || fail "lintian: $findings"

for program in pscribe dirpick hostpath; do
  [[ $(command -v "$program") == /usr/bin/$program ]] || fail "$program is not /usr/bin/$program"
done

# pscribe on the installed examples: a complete document that Ghostscript reads.
docdir=/usr/share/doc/$package
if pscribe -o "$work/examples.ps" "$docdir"/examples/*.txt; then
  [[ $(tail -n 1 "$work/examples.ps") == $'% done\r' ]] || fail "pscribe: the document does not end with % done"
  grep -qF "% begin \\usr\\share\\doc\\$package\\examples\\welcome.txt" "$work/examples.ps" ||
    fail "pscribe: welcome.txt is not in the document"
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage "$work/examples.ps" </dev/null ||
    fail "pscribe: Ghostscript could not render the document"
else
  fail "pscribe on $docdir/examples failed"
fi
# -l pdf, through the overlay the package installs beside the libraries.
if pscribe -l pdf -o "$work/examples.pdf" "$docdir"/examples/*.txt; then
  [[ $(head -c 5 "$work/examples.pdf") == %PDF- ]] || fail "pscribe -l pdf: no PDF document"
else
  fail "pscribe -l pdf on $docdir/examples failed"
fi

# hostpath: an 8.3 path in upper case names the installed README; the version
# is the package's.
[[ $(hostpath "C:\\USR\\SHARE\\DOC\\${package^^}\\README.MD") == "$docdir/README.md" ]] ||
  fail "hostpath does not find $docdir/README.md"
[[ $(hostpath --version) == *" $version" ]] || fail "hostpath --version: $(hostpath --version), package $version"

# The pictures and pages the installed README links to are installed beside it.
links=$(grep -o '](docs/[^)#]*' "$docdir/README.md" | sed 's/^](//' | sort -u)
grep -q '\.png$' <<<"$links" || fail "the installed README shows no picture from docs/"
grep -q '\.md$' <<<"$links" || fail "the installed README links to no page in docs/"
for link in $links; do
  if ! dpkg -L "$package" | grep -qxF "$docdir/$link"; then
    fail "$docdir/$link, which the README links to, is not in the package"
  elif [[ $link == *.png && $(file -b --mime-type "$docdir/$link") != image/png ]]; then
    fail "$docdir/$link is not a PNG picture"
  fi
done

# dirpick in an 80 x 25 tmux pane: the dialog appears, Esc cancels, the
# result file stays empty and the exit code is 0.
new_pane check \
  "cd /; dirpick -o '$work/choice.txt'; echo \$? >'$work/exit'; sleep 600"
if wait_until pane_shows 'Open - c:\'; then
  keys Escape
  wait_until test -s "$work/exit" || true
  [[ $(cat "$work/exit" 2>/dev/null) == 0 ]] || fail "dirpick: exit code '$(cat "$work/exit" 2>/dev/null)' after Esc"
  [[ -e $work/choice.txt && ! -s $work/choice.txt ]] || fail "dirpick: the result file is not empty after Esc"
else
  fail_in_pane "dirpick: no dialog"
fi

# The installed script, in tmux: the dialog starts in the examples'
# directory, Enter chooses its first file, and that message is printed into
# the file named, as pscribe prints it from its DOS path.
examples=$docdir/examples
new_pane script \
  "cd '$examples' && ./pick-and-print.sh '$work/picked.ps' >'$work/script.out' 2>&1; echo \$? >'$work/script.exit'; sleep 600"
if wait_until pane_shows "Print - c:\\usr\\share\\doc\\$package\\examples"; then
  keys Enter
  wait_until test -s "$work/script.exit" || true
  dos="c:\\usr\\share\\doc\\$package\\examples\\article.txt"
  [[ $(cat "$work/script.exit" 2>/dev/null) == 0 ]] ||
    fail "pick-and-print.sh: exit code '$(cat "$work/script.exit" 2>/dev/null)': $(cat "$work/script.out")"
  [[ $(cat "$work/script.out") == "Printed $examples/article.txt ($dos) into $work/picked.ps." ]] ||
    fail "pick-and-print.sh said: $(cat "$work/script.out")"
  pscribe -o "$work/article.ps" "$dos" && cmp -s "$work/picked.ps" "$work/article.ps" ||
    fail "pick-and-print.sh: the document is not article.txt's"
else
  fail_in_pane "pick-and-print.sh: no dialog"
fi

# The manual pages, where man finds them. (A dpkg path-exclude for
# /usr/share/man, as in minimal images, drops them at installation.)
for page in pscribe dirpick hostpath; do
  file=/usr/share/man/man1/$page.1.gz
  if ! dpkg -L "$package" | grep -qxF "$file"; then
    fail "$file is not in the package"
  elif [[ ! -e $file ]]; then
    fail "$file was not installed: see path-exclude in /etc/dpkg/dpkg.cfg.d"
  fi
  found=$(man -w "$page" 2>&1) && [[ $found == "$file" ]] || fail "man -w $page: $found"
done

((failures)) || echo "package $package $version: installed and checked"
finish_test
