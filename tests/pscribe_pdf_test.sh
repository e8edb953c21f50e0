#!/usr/bin/env bash
# pscribe -l pdf end to end: for plain ASCII messages the pages and lines of
# the PostScript document (Ghostscript's text of the one against pdftotext
# of the other); a table of today's messages through pdftotext; the
# document's bookmarks, metadata, paper size and fonts; qpdf --check on
# every document; outputs and errors. Without the tools it reports a skip.
# Usage: pscribe_pdf_test.sh PSCRIBE EXAMPLES_DIR MESSAGES_DIR
set -u
for tool in gs qpdf pdftotext pdfinfo pdffonts; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
source "$(dirname "$0")/lib/testing.sh"
pscribe=$(realpath "$1")
examples=$(realpath "$2")
messages=$(realpath "$3")
cd "$work" || exit 1
export DOSDRIVES="C=$work" PAPERSIZE=a4 SOURCE_DATE_EPOCH=825933600
# The messages in the drive's tree.
cp -r "$examples" examples
cp -r "$messages" messages
examples=examples
messages=messages

checked() {  # pdf: qpdf finds nothing wrong in it
  qpdf --check "$1" >qpdf.out 2>&1 || fail "qpdf --check $1: $(grep -v '^checking\|^PDF Version\|^File is not' qpdf.out | head -5)"
}

# --- Plain ASCII messages: page for page, the lines of the PostScript
# document in the same order. Blanks are compared as single blanks: the two
# text tools space the footer's two texts differently.
mkdir ascii
{
  printf 'From: Long Writer <long@example.org>\nDate: Tue, 6 Feb 1996\nSubject: pages\nTo: x\n\n'
  for i in $(seq 1 60); do printf 'body line %d\n' "$i"; done
  # A quoted run across the page break goes on in the plain face, 12 apart.
  for i in $(seq 1 30); do printf '> quoted line %d\n' "$i"; done
  printf 'after the quotes\n'
} >ascii/pages.txt
{
  printf 'From: wrap@example.org\nSubject: wrapping (and) back\\slash\n\n'
  # Breaks after the last blank, "!", ",", other non-letter, or at 90.
  printf '%s\n' "$(printf 'word%.0s ' $(seq 1 30))"
  printf '%s\n' "$(printf 'x%.0s' $(seq 1 50))!$(printf 'y%.0s' $(seq 1 60))"
  printf '%s\n' "$(printf 'a%.0s' $(seq 1 40)),$(printf 'b%.0s' $(seq 1 70))"
  printf '%s\n' "$(printf 'c%.0s' $(seq 1 59)).$(printf 'd%.0s' $(seq 1 40))"
  printf '%s\n' "$(printf 'e%.0s' $(seq 1 200))"
  printf '%s %s\n' "$(printf 'g%.0s' $(seq 1 19))" "$(printf 'h%.0s' $(seq 1 80))"
  # 300 characters: pieces of 255 and 45, each wrapped by itself.
  printf '%s\n' "$(printf 'f%.0s ' $(seq 1 150))"
  printf 'Subject: not bold in the body\n>> deep quote\n (a)\\(b)\n'
} >ascii/wrap.txt
# text_pages FILE PREFIX: the pages of a text file split at form feeds
# into PREFIX-1.txt ..., blanks squeezed, empty lines dropped.
text_pages() {
  rm -f "$2"-*.txt
  awk -v prefix="$2" 'BEGIN { n = 1 }
    { while ((i = index($0, "\f")) > 0) { emit(substr($0, 1, i - 1)); n++; $0 = substr($0, i + 1) }
      emit($0) }
    function emit(line) { gsub(/\r/, "", line); gsub(/[ \t]+/, " ", line); sub(/^ /, "", line); sub(/ $/, "", line)
      if (line != "") print line >(prefix "-" n ".txt"); else printf "" >>(prefix "-" n ".txt") }' "$1"
}
while IFS='|' read -r what options files; do
  # shellcheck disable=SC2086
  "$pscribe" $options -o doc.ps $files || fail "$what: pscribe -l ps: exit code $?"
  # shellcheck disable=SC2086
  "$pscribe" $options -l pdf -o doc.pdf $files || fail "$what: pscribe -l pdf: exit code $?"
  checked doc.pdf
  rm -rf gs && mkdir gs
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=gs/%03d.txt doc.ps >gs.out 2>&1 ||
    fail "$what: gs: $(cat gs.out)"
  for page in gs/*.txt; do cat "$page"; printf '\f'; done >ps.txt
  pdftotext -layout doc.pdf pdf.txt
  text_pages ps.txt ps
  text_pages pdf.txt pdf
  ps_pages=$(tr -cd '\f' <ps.txt | wc -c)
  pdf_pages=$(tr -cd '\f' <pdf.txt | wc -c)
  [[ $ps_pages == "$pdf_pages" ]] || fail "$what: $pdf_pages pages, the PostScript document has $ps_pages"
  for ((n = 1; n <= ps_pages; n++)); do
    cmp -s "ps-$n.txt" "pdf-$n.txt" || fail "$what: page $n: $(diff "ps-$n.txt" "pdf-$n.txt" | head -10)"
  done
done <<CASES
the shipped examples||$(printf '%s ' "$examples"/*.txt)
page breaks, quoted runs|-m 0|ascii/pages.txt
wrapping, pieces, escapes||ascii/wrap.txt
a line limit|-m 7|ascii/pages.txt ascii/wrap.txt
no lines|-m -1|ascii/pages.txt
CASES

# --- Today's mail through pdftotext: each case names a message and the
# lines that must come out (one per |), then after || what must not.
mkdir mail
printf 'From: =?ISO-8859-1?Q?Andr=E9?= <andre@example.org>\nSubject: =?UTF-8?B?0J/RgNC40LLQtdGCIM6pIOKCrA==?=\nDate: Mon, 4 Mar 2024\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n%s\n' \
  "$(printf 'é ü ß € Ω Ж\n中文的一行：日本語、한국어\n' | base64 -w 0)" >mail/base64.eml
printf 'From: x@example.org\nSubject: latin1\nMIME-Version: 1.0\nContent-Type: text/plain; charset=ISO-8859-1\nContent-Transfer-Encoding: quoted-printable\n\nK=F6ln, Stra=DFe, =E9t=E9\n' >mail/latin1.eml
while IFS='|' read -r file expected; do
  want=${expected%%||*}
  absent=${expected#*||}
  [[ $absent == "$expected" ]] && absent=
  "$pscribe" -l pdf -o mail.pdf "$file" || fail "$file: exit code $?"
  checked mail.pdf
  pdftotext mail.pdf mail.txt
  IFS='|' read -ra lines <<<"$want"
  for line in "${lines[@]}"; do
    grep -qF -- "$line" mail.txt || fail "$file: no line '$line' in: $(head -30 mail.txt)"
  done
  IFS='|' read -ra lines <<<"$absent"
  for line in "${lines[@]}"; do
    [[ -z $line ]] || ! grep -qF -- "$line" mail.txt || fail "$file: '$line' shown"
  done
done <<CASES
$messages/utf8-quoted-printable.eml|René Müller <rene@example.org>|Subject: Café €5|Grüße aus Köln!|Greek and Cyrillic: Ω αβγ, Ж друг.|CJK: 日本語のテキスト|A long line that the sender wrapped with a soft line break, which the reader joins again.|> quoted: é ü ß €||=C3|=?UTF-8?
$messages/latin1-undeclared.eml|From: Jörg Krämer <joerg@example.org>|é ü ß €
$messages/multipart.eml|From: Françoise <francoise@example.org>|Subject: Report – Отчёт|Here is the report (é ü ß € Ω Ж).|[Part: application/pdf, "report.pdf", 52 bytes]|Subject: Привет|Привет, мир!||JVBERi0x|<html|=?
$messages/broken.eml|This decodes.|[Not base64 from here on; shown as it stands]|Control bytes stay visible: ␛[31m red?
mail/base64.eml|From: André <andre@example.org>|Subject: Привет Ω €|é ü ß € Ω Ж|中文的一行：日本語、한국어||0J/R
mail/latin1.eml|Köln, Straße, été
CASES

# Characters that no font of the tests has (U+05A8, a mark; U+E000; flags'
# regional indicators; Devanagari) are drawn with the replacement glyph and
# read back once each, from their ActualText, in their places: a mark after
# a base with a glyph of its own (a, ä, U+FFFD for a byte that is no UTF-8),
# the glyph first used for a mark, then for a character of one column
# (marks.eml), the other way round, clusters of two such characters kept
# to their column, and the glyph first used for a character of one column,
# then for wide ones (narrow.eml), and the other way round (wide.eml).
utf8_mail() { printf 'From: x@example.org\nSubject: %s\nMIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n\n' "$1"; }
printf 'before a\xd6\xa8 after\nvalid \xc3\xa4\xd6\xa8 end\nbroken \xef\xbf\xbd\xd6\xa8 end\nnarrow \xee\x80\x80 end\n' >marks.expected
printf 'narrow \xee\x80\x80 end\nbefore a\xd6\xa8 after\nbroken \xef\xbf\xbd\xd6\xa8 end\nflag \xf0\x9f\x87\xa9\xf0\x9f\x87\xaa end\nhindi \xe0\xa4\x95\xe0\xa4\xbe end\nhangul \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 end\n' >narrow.expected
printf 'wide \xf0\xa0\x80\x80 end\nnarrow \xee\x80\x80\xee\x80\x80 end\nbefore a\xd6\xa8 after\n' >wide.expected
for case in marks narrow wide; do
  # The messages' bytes: each U+FFFD of the text comes from a lone 0xD6.
  { utf8_mail "$case"; sed 's/\xef\xbf\xbd/\xd6/' "$case.expected"; } >"mail/$case.eml"
  "$pscribe" -l pdf -o "$case.pdf" "mail/$case.eml" || fail "$case: exit code $?"
  checked "$case.pdf"
  pdftotext "$case.pdf" - | grep -E '^(before|valid|broken|narrow|flag|hindi|hangul|wide) ' >"$case.txt"
  cmp -s "$case.txt" "$case.expected" || fail "$case: $(diff "$case.expected" "$case.txt")"
done

# --- The document: a bookmark per message (its Subject, else its From) at
# its first page, the title and creation date, the paper size, the fonts.
printf 'From: Only From <from@example.org>\n\nno subject here\n' >mail/nosubject.txt
"$pscribe" -l pdf -o book.pdf "$examples/article.txt" mail/nosubject.txt "$messages/multipart.eml" ||
  fail "bookmarks: exit code $?"
checked book.pdf
qpdf --json --json-key=outlines book.pdf | grep -E '"(title|destpageposfrom1)"' | tr -d ' ,' >outline.txt
pages=$(pdfinfo book.pdf | sed -n 's/^Pages: *//p')
cat >outline.expected <<TEXT
"destpageposfrom1":1
"title":"Re:Printingalongarticle"
"destpageposfrom1":$((pages - 1))
"title":"OnlyFrom<from@example.org>"
"destpageposfrom1":$pages
"title":"Report–Отчёт"
TEXT
cmp -s outline.txt outline.expected || fail "bookmarks: $(diff outline.expected outline.txt)"
pdfinfo book.pdf >info.txt
grep -q '^Title: *Re: Printing a long article$' info.txt || fail "title: $(grep Title info.txt)"
grep -q '^CreationDate: *Mon Mar  4 10:00:00 1996 UTC$' info.txt || fail "creation date: $(grep CreationDate info.txt)"
grep -q '^Page size: *595 x 842 pts (A4)$' info.txt || fail "A4 paper: $(grep 'Page size' info.txt)"
PAPERSIZE=letter "$pscribe" -l pdf -o letter.pdf mail/nosubject.txt
pdfinfo letter.pdf | grep -q '^Page size: *612 x 792 pts (letter)$' || fail "letter paper: $(pdfinfo letter.pdf | grep 'Page size')"
# Every font embedded as a subset with its text map; the three faces.
pdffonts book.pdf | tail -n +3 >fonts.txt
awk '$(NF-4) != "yes" || $(NF-3) != "yes" || $(NF-2) != "yes"' fonts.txt | grep . && fail "fonts not embedded as subsets with text: $(cat fonts.txt)"
for face in Regular Bold Italic; do
  grep -q "+NimbusMonoPS-$face " fonts.txt || fail "no face NimbusMonoPS-$face: $(cat fonts.txt)"
done

# --- Outputs: con through a pipe and a file get the same bytes; a message
# that cannot be read ends the run with the usage text, a document begun
# left unfinished.
"$pscribe" -l pdf -o con "$examples/reply.txt" | cat >pipe.pdf
"$pscribe" -l pdf -o file.pdf "$examples/reply.txt"
cmp -s pipe.pdf file.pdf || fail "the document through a pipe differs from the file"
"$pscribe" -l pdf -o part.pdf "$examples/reply.txt" missing.txt >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "a missing message: exit code $status"
[[ $(head -n 1 out.txt | tr -d '\r') == "could not read missing.txt" && ! -s err.txt ]] ||
  fail "a missing message: $(head -3 out.txt err.txt)"
[[ $(head -c 8 part.pdf) == "%PDF-1.7" ]] && ! grep -q '%%EOF' part.pdf || fail "a missing message: the document is not left unfinished"

((failures)) || echo "all PDF checks passed"
finish_test
