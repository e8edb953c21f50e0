// The fonts of the PDF document: the three faces of Nimbus Mono PS
// (regular, bold, italic; metric-compatible with Courier, so that the pages
// match the PostScript document's), found through fontconfig; for a
// character they lack, the first installed font that has it, in
// fontconfig's order for "monospace"; else a replacement glyph. Every font
// is embedded at the end as a subset of the glyphs used, with a width for
// each (a cell of 600/1000 em per column) and a map back to the text.
//
// The pages address glyphs with one-byte codes, so that their text is no
// longer than the message's: each font is drawn through PDF fonts of 256
// codes each, its code pages, whose encodings map the codes to the font's
// glyphs. In a font's first code page an ASCII character's code is the
// character itself.
#ifndef PRINTER_PDF_FONTS_H_
#define PRINTER_PDF_FONTS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "printer/pdf_writer.h"

enum class Face : uint8_t { kRegular, kBold, kItalic };

// A glyph as a page draws it: code Code of PDF font Page (resource name
// /F<Page>), its advance in columns as the font's widths give it, and the
// offset from its origin to the middle of its outline, in 1/1000 of the
// font size (for marks, which are drawn centred over the cluster's base).
struct Glyph {
  uint16_t Page;
  uint8_t Code;
  uint8_t Columns;
  int16_t Centre;
  // The font's text map gives another character for this glyph: it is the
  // replacement glyph (no font has the character), or a glyph the font
  // shares between characters and drew for another one first. The page
  // then gives the character as ActualText.
  bool OtherText;
};

class PdfFonts {
 public:
  // Finds the three faces; a face fontconfig cannot find at all ends the
  // process through the runtime error report.
  explicit PdfFonts(PdfWriter& writer);
  ~PdfFonts();
  PdfFonts(const PdfFonts&) = delete;
  PdfFonts& operator=(const PdfFonts&) = delete;

  // The glyph for c in face, recorded as used.
  Glyph GlyphOf(Face face, char32_t c);

  // The code page that draws every printable ASCII character in face with
  // the character as its code and one column, or -1 if there is none.
  int AsciiPage(Face face);

  // The object numbers of the PDF fonts, by resource number.
  std::vector<int> PageObjects() const;

  // Writes every font used: its subset, descriptor, widths and text map.
  void WriteFonts();

 private:
  struct Font;
  struct Candidate;
  struct CodePage;
  // A character's glyph in one font, before it has a code.
  struct Found {
    int Font;
    uint16_t Id;
    bool Replaced;
  };

  int FontFor(const std::string& file, int index);
  int TwinOf(int font, int columns);
  bool Find(int font, char32_t c, Found& found);
  Found Lookup(Face face, char32_t c);
  Found Fallback(char32_t c);
  Glyph Use(Found found, char32_t c);
  void WriteFont(Font& font, int number);
  void WriteCodePage(const CodePage& page, const std::string& baseFont, int descendant);

  PdfWriter& writer_;
  struct _FcFontSet* sorted_ = nullptr;       // fontconfig's fonts for "monospace", at first need
  std::vector<std::unique_ptr<Font>> fonts_;  // the three faces first
  std::vector<Candidate> candidates_;         // fallback fonts, filled at first need
  bool candidatesListed_ = false;
  std::vector<int> fallbacksOpened_;
  std::unordered_map<char32_t, Found> fallbackGlyphs_;
  std::map<std::pair<int, int>, int> twins_;  // by font and columns: a copy with other widths
  std::vector<std::unique_ptr<CodePage>> codePages_;  // by resource number
  Glyph ascii_[3][128];
  bool asciiKnown_[3][128] = {};
  int asciiPage_[3] = {-2, -2, -2};  // -2 until known
  std::unordered_map<char32_t, Glyph> others_[3];
};

#endif  // PRINTER_PDF_FONTS_H_
