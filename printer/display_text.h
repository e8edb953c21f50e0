// Text as a terminal or a page of fixed columns shows it: UTF-8 split into
// grapheme clusters, each taking 0, 1 or 2 columns (an East Asian wide or
// full-width character takes two), and the wrapping of such text at 90
// columns by the break rules of the PostScript document's lines.
#ifndef PRINTER_DISPLAY_TEXT_H_
#define PRINTER_DISPLAY_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One grapheme cluster: a base character with the marks, joiners and
// modifiers that belong to it. A line never breaks inside one.
struct Cluster {
  uint32_t Begin;  // byte offsets of the cluster in the text
  uint32_t End;
  char32_t Base;  // the first code point
  uint8_t Width;  // columns
};

// The clusters of valid UTF-8 text, in order. (A byte that is no part of
// valid UTF-8 counts as a code point of its own, U+FFFD.)
std::vector<Cluster> ClustersOf(std::string_view text);

// The next code point of text at pos, and pos moved past it; U+FFFD for a
// byte that starts no valid UTF-8 sequence.
char32_t NextCodePoint(std::string_view text, size_t& pos);

// Columns of a code point: 0 for marks and format characters, 2 for East
// Asian wide and full-width ones, else 1.
int ColumnsOf(char32_t c);

// Splits a line into the pieces that are read as lines of their own, each
// of at most 255 columns, as the PostScript document reads a long line in
// pieces of 255 characters. An empty line gives one empty piece.
std::vector<std::string_view> PiecesOf(std::string_view line);

// Whether every byte of text is printable ASCII (32 to 126).
bool IsPrintableAscii(std::string_view text);

// The lines that a piece is drawn as: pieces wider than 90 columns are
// broken after the last blank, else "!", else ",", else a character that is
// no letter, among the clusters ending in columns 20 to 90, and go on
// behind eight blanks; with letters only there the piece is cut after
// column 90 (or before a wide character that would pass it) and goes on
// without the blanks. For ASCII text these are the PostScript document's
// lines exactly.
std::vector<std::string> WrappedLines(std::string_view piece);

#endif  // PRINTER_DISPLAY_TEXT_H_
