#!/usr/bin/env bash
# Makes the README's pictures under docs/: the dirpick dialog in an 80 x 25
# terminal over a fixed demo tree (a tmux capture with its colours, drawn as
# SVG in the DOS palette and rendered to PNG), the first page of the
# sample messages as Ghostscript renders pscribe's document, and a page of
# a UTF-8 message as poppler renders pscribe's PDF document. Run it after a
# change to either and commit the PNGs.
#
# usage: tools/make_pictures.sh [build-dir]   (default build/default, built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/default}")
font=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf

# What the pictures need besides the build; none of it is part of the tools.
needed=()
command -v tmux >/dev/null || needed+=(tmux)
command -v gs >/dev/null || needed+=(ghostscript)
command -v pdftoppm >/dev/null || needed+=(poppler-utils)
command -v rsvg-convert >/dev/null || needed+=(librsvg2-bin)
[[ -e $font ]] || needed+=(fonts-dejavu-core)
if ((${#needed[@]})); then
  if [[ $(id -u) == 0 ]]; then
    apt-get update
    apt-get install -y "${needed[@]}"
  else
    echo "missing tools; install them with: sudo apt-get install -y ${needed[*]}" >&2
    exit 1
  fi
fi

work=$(mktemp -d)
sock=pictures-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
export TZ=UTC LANG=C.UTF-8

# ------------------------------------------------ the dialog
# A mail folder with long names, two subdirectories and a second drive.
mkdir -p "$work/c/mail/archive" "$work/c/mail/drafts" "$work/d"
for f in welcome.txt article.txt reply.txt crlf.txt; do
  cp "examples/$f" "$work/c/mail/$f"
done
printf 'From: Ann\n\n%04000d\n' 0 >"$work/c/mail/meeting notes.txt"
printf 'From: Bob\n\n%020000d\n' 0 >"$work/c/mail/Re: budget 1996.txt"
printf 'From: Eve\n\n%09000d\n' 0 >"$work/c/mail/résumé.txt"
printf 'From: Dan\n\n' >"$work/c/mail/todo"
printf 'x\n' >"$work/d/backup.zip"
i=0
for f in "$work"/c/mail/* "$work"/c/mail "$work"/d/*; do
  i=$((i + 1))
  touch -d "1996-02-0$((i % 9 + 1)) 09:$((10 + i * 3)):00" "$f"
done

tmux -L "$sock" -f /dev/null new-session -d -s pictures -x 80 -y 25 \
  "cd '$work/c/mail' && DOSDRIVES='C=$work/c,D=$work/d:ARCHIVE' '$build/dirpick' -o nul; sleep 600"
shown=
for _ in $(seq 1 300); do
  tmux -L "$sock" capture-pane -p -t pictures | grep -qF 'Open - c:\mail' && shown=1 && break
  sleep 0.05
done
[[ $shown ]] || { echo "the dialog did not appear:" >&2; tmux -L "$sock" capture-pane -p -t pictures >&2; exit 1; }
sleep 0.5
tmux -L "$sock" capture-pane -p -e -t pictures >"$work/dialog.ansi"

# The capture as SVG: one cell per character on a fixed grid, SGR colours
# in the DOS palette, the default colours as light grey on black.
perl -CSD - "$work/dialog.ansi" >"$work/dialog.svg" <<'PERL'
use strict;
use warnings;
my @palette = map { "#$_" } qw(000000 AA0000 00AA00 AA5500 0000AA AA00AA 00AAAA AAAAAA
                                555555 FF5555 55FF55 FFFF55 5555FF FF55FF 55FFFF FFFFFF);
my ($cols, $rows, $size) = (80, 25, 16);
my ($cw, $ch) = (0.602 * $size, 1.164 * $size);   # DejaVu Sans Mono's advance and height
my ($width, $height) = ($cols * $cw, $rows * $ch);
open(my $in, '<:encoding(UTF-8)', $ARGV[0]) or die "$ARGV[0]: $!";
my (@rects, @texts);
my $row = 0;
while (my $line = <$in>) {
  chomp $line;
  my ($fg, $bg, $col) = (7, 0, 0);
  my ($runStart, $runBg) = (0, 0);    # the background run being drawn
  my $endRun = sub {
    push @rects, sprintf('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" fill="%s"/>',
                         $runStart * $cw, $row * $ch, ($col - $runStart) * $cw, $ch,
                         $palette[$runBg]) if $runBg != 0 && $col > $runStart;
    ($runStart, $runBg) = ($col, $bg);
  };
  for my $piece (split /(\e\[[0-9;]*m)/, $line) {
    if ($piece =~ /^\e\[([0-9;]*)m$/) {
      my @codes = split /;/, ($1 eq '' ? '0' : $1);
      while (@codes) {
        my $c = shift @codes;
        if ($c == 0) { ($fg, $bg) = (7, 0) }
        elsif ($c >= 30 && $c <= 37) { $fg = $c - 30 }
        elsif ($c >= 90 && $c <= 97) { $fg = $c - 90 + 8 }
        elsif ($c == 39) { $fg = 7 }
        elsif ($c >= 40 && $c <= 47) { $bg = $c - 40 }
        elsif ($c >= 100 && $c <= 107) { $bg = $c - 100 + 8 }
        elsif ($c == 49) { $bg = 0 }
        elsif (($c == 38 || $c == 48) && @codes >= 2 && $codes[0] == 5) {
          shift @codes;
          my $n = shift @codes;
          if ($n < 16) { if ($c == 38) { $fg = $n } else { $bg = $n } }
        }
      }
      next;
    }
    for my $char (split //, $piece) {
      my ($x, $y) = ($col * $cw, $row * $ch);
      $endRun->() if $bg != $runBg;
      if ($char ne ' ') {
        my $glyph = $char eq '&' ? '&amp;' : $char eq '<' ? '&lt;' : $char eq '>' ? '&gt;' : $char;
        push @texts, sprintf('<text x="%.2f" y="%.2f" fill="%s">%s</text>',
                             $x, $y + 0.928 * $size, $palette[$fg], $glyph);
      }
      $col++;
    }
  }
  $endRun->();
  $row++;
}
printf qq(<svg xmlns="http://www.w3.org/2000/svg" width="%.0f" height="%.0f">\n), $width, $height;
printf qq(<rect width="100%%" height="100%%" fill="#000000"/>\n);
print qq(<g shape-rendering="crispEdges">\n), join("\n", @rects), "\n</g>\n";
print qq(<g font-family="DejaVu Sans Mono" font-size="$size" xml:space="preserve">\n);
print join("\n", @texts), "\n</g>\n</svg>\n";
PERL
rsvg-convert -o docs/dirpick.png "$work/dialog.svg"

# ------------------------------------------------ the first page
"$build/pscribe" -o "$work/examples.ps" examples/*.txt
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r80 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 \
  -dFirstPage=1 -dLastPage=1 -sOutputFile=docs/pscribe-page.png "$work/examples.ps"
# ------------------------------------------------ a page of the PDF document
# A UTF-8 message with encoded headers, as poppler renders pscribe -l pdf.
PAPERSIZE=a4 SOURCE_DATE_EPOCH=0 "$build/pscribe" -l pdf -o "$work/message.pdf" tests/messages/utf8-quoted-printable.eml
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/message.pdf" docs/pscribe-pdf-page
echo "made docs/dirpick.png, docs/pscribe-page.png and docs/pscribe-pdf-page.png"
