// One message's stretch of the PostScript document: the preamble with its
// header texts, every line piece of the file drawn by the prologue's `n`
// procedure with a font line at each change of line kind, long pieces
// wrapped at 90 characters, and the closing lines.
#ifndef PRINTER_MESSAGE_PAGES_H_
#define PRINTER_MESSAGE_PAGES_H_

#include <cstdint>
#include <string_view>

#include "platform/text_file.h"
#include "strutil/short_str.h"

// How the lines of a message are laid out, the PDF document's as the
// PostScript document's: a line is read in pieces of at most
// kPieceCapacity characters; a piece longer than kWrapWidth is broken after
// a column from kFirstBreakColumn on and goes on behind
// kContinuationPrefix (see WriteBodyLine).
constexpr int kPieceCapacity = 255;
constexpr int kWrapWidth = 90;
constexpr int kFirstBreakColumn = 20;
constexpr std::string_view kContinuationPrefix = "        ";

// How good a break after character c is: a blank best (kBestBreakRank),
// then "!", then ",", then any other character that is no letter (1); 0
// for a letter. The caller says which characters are letters: the
// PostScript document knows the ASCII ones only, the PDF document Unicode's.
constexpr int kBestBreakRank = 4;
int BreakRank(char32_t c, bool isLetter);

// The kind of a line, which selects its font.
enum LineKind : uint8_t { kPlainLine = 0, kBoldLine = 1, kItalicsLine = 2 };

// The prologue's font procedures, indexed by LineKind.
extern const ShortStr<20> FontNames[3];

// In the header block a piece whose first word is date:, from:, to: or
// subject: (any case) is bold; in the body a piece starting with ">" is
// italics; everything else is plain.
LineKind LineKindOf(std::string_view piece, bool inHeaderBlock);

// Writes the message in file fileName to output. A file that cannot be
// opened (also one that is the output) ends the run: "could not read " +
// fileName and the usage text.
void PrintMessage(TextFile& output, ShortStr<> fileName);

// Writes piece as one or more "(text) n" lines of at most 90 characters
// each, breaking after the last blank, else "!", else ",", else non-letter
// within columns 20 to 90 and going on behind eight blanks; a piece with
// letters only there is cut at column 90 and goes on without the blanks.
void WriteBodyLine(TextFile& output, std::string_view piece);

// text as a PostScript string: in parentheses, with "\" before every "(",
// ")" and "\". A text whose escaped form would pass 255 characters is
// shortened so that the string stays complete and closed.
ShortStr<> EscapePsText(ShortStr<> text);

#endif  // PRINTER_MESSAGE_PAGES_H_
