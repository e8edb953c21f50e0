/*
 * Finds a glyph for each character, gives it a one-byte code that the pages can draw it with, and
 * at the end writes the fonts behind those codes. GlyphOf looks in the face's own font, then in
 * the fallbacks that fontconfig offers, and enters the glyph in a code page of 256 codes. Object
 * numbers are reserved at first use, long before the objects are written. WriteFonts belongs after
 * the last character is drawn, because the subsets, widths and code tables are made from the
 * glyphs used up to then.
 */
#include "printer/pdf_fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/process.h"
#include "printer/display_text.h"

namespace {

// The pen moves in pdf_document.cc reckon with the same 600, so the two constants have to change
// together. It is also the default width in the CIDFont, which is why the width list leaves out
// glyphs of one column.
constexpr int kCellWidth = 600;  // one column, in 1/1000 em
constexpr char32_t kReplacement = 0xFFFD;

// Where fontconfig takes a configuration, null is its current one, which
// FcInit sets up and keeps for the process.
FcConfig* const kCurrentConfig = nullptr;

// The faces' fontconfig patterns, by Face.
constexpr const char* kFacePatterns[] = {
    "Nimbus Mono PS:style=Regular",
    "Nimbus Mono PS:style=Bold",
    "Nimbus Mono PS:style=Italic",
};

// The file and face index of fontconfig's best match for pattern.
bool MatchFile(const char* pattern, std::string& file, int& index) {
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (wanted == nullptr) return false;
  // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
  // first and then the defaults.
  FcConfigSubstitute(kCurrentConfig, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result;
  // The result is the closest font installed, which need not be the one the pattern names.
  FcPattern* match = FcFontMatch(kCurrentConfig, wanted, &result);
  FcPatternDestroy(wanted);
  if (match == nullptr) return false;
  FcChar8* path = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    // The path belongs to match, so it is copied before match is destroyed.
    file = reinterpret_cast<const char*>(path);
    // Stays 0 where the match names no index.
    index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
  }
  FcPatternDestroy(match);
  return found;
}

// Font units to 1/1000 em, cut towards zero: with 2048 units per em, 1024 gives 500 and -512 gives
// -250. The product is formed in 64 bits so that it cannot overflow.
int Scaled(int value, unsigned unitsPerEm) { return int(int64_t(value) * 1000 / unitsPerEm); }

// A subset's name tag: six capitals, different for each font of the file.
std::string SubsetTag(int font) {
  std::string tag = "PSAAAA";
  // Writes the number in base 26 from the right, with A as 0: font 0 keeps PSAAAA, font 27 gets
  // PSAABB.
  for (int i = 5; i >= 2 && font > 0; --i, font /= 26) tag[i] = char('A' + font % 26);
  return tag;
}

}  // namespace

// One font of the document, with the glyphs used from it. It owns one reference to each HarfBuzz
// object. fonts_ holds it by pointer, so a reference to it stays good while that vector grows.
struct PdfFonts::Font {
  std::string File;
  hb_blob_t* Blob = nullptr;
  hb_face_t* HbFace = nullptr;
  hb_font_t* HbFont = nullptr;
  int Object = 0;  // the CIDFont; 0 until used
  // What a glyph was first used for. Text goes into the code page's text map and Columns into the
  // width list, so a later character with the same glyph does not change them.
  struct Use {
    char32_t Text;
    uint8_t Columns;
    uint16_t Page;  // the code page and code that draw it
    uint8_t Code;
  };
  // WriteFont finds runs of neighbouring glyphs by walking this map, so it has to stay ordered.
  std::map<uint16_t, Use> Used;  // by glyph index
  // Indices into codePages_. The front one holds the ASCII characters at their own codes; new
  // glyphs go to the back one.
  std::vector<int> Pages;        // its code pages

  // Each call gives up one reference. Objects shared with a twin live until the last of the fonts
  // that hold them is gone.
  ~Font() {
    hb_font_destroy(HbFont);
    hb_face_destroy(HbFace);
    hb_blob_destroy(Blob);
  }
};

// 256 one-byte codes of one font, written as a composite font of its own. Ids holds the glyph
// index for a code and counts only where Taken is set.
struct PdfFonts::CodePage {
  int Font;
  int Object;
  // Starts at 128 in a font's first code page, which keeps the lower codes for ASCII, and at 0 in
  // its later ones.
  int NextCode;  // the first code that may still be free
  bool Taken[256] = {};
  uint16_t Ids[256] = {};
};

// A font from fontconfig's sorted list. Its file is opened when a character is wanted that Chars
// contains and the fallbacks already open lack.
struct PdfFonts::Candidate {
  std::string File;
  int Index;
  FcCharSet* Chars;  // owned by sorted_
};

PdfFonts::PdfFonts(PdfWriter& writer) : writer_(writer) {
  // fontconfig's own configuration, which it keeps for the process.
  const bool configured = FcInit() == FcTrue;
  for (const char* pattern : kFacePatterns) {
    std::string file;
    int index = 0;
    if (!configured || !MatchFile(pattern, file, index)) {
      RuntimeError(kFileNotFound, std::string("font ") + pattern);
    }
    // Adds the faces in the order of the enum, so that int(face) is the font's index in fonts_.
    FontFor(file, index);
  }
}

PdfFonts::~PdfFonts() {
  // Null when no character has needed the fallback list. The candidates point into it, so it has
  // to live as long as they do.
  if (sorted_ != nullptr) FcFontSetDestroy(sorted_);
}

int PdfFonts::FontFor(const std::string& file, int index) {
  // Leaves out the three faces. Even when two of their patterns match the same file, each gets an
  // entry of its own, and the indices 0 to 2 keep their meaning.
  for (size_t i = 3; i < fonts_.size(); ++i) {
    if (fonts_[i]->File == file) return int(i);
  }
  auto font = std::make_unique<Font>();
  font->File = file;
  font->Blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (font->Blob == nullptr) RuntimeError(kReadFault, "font " + file);
  font->HbFace = hb_face_create(font->Blob, unsigned(index));
  font->HbFont = hb_font_create(font->HbFace);
  fonts_.push_back(std::move(font));
  return int(fonts_.size()) - 1;
}

bool PdfFonts::Find(int font, char32_t c, Found& found) {
  hb_codepoint_t id = 0;
  // Glyph 0 is the font's "missing glyph" and counts as not found, as does an index that does not
  // fit 16 bits. found is left as it was on failure.
  if (!hb_font_get_nominal_glyph(fonts_[font]->HbFont, c, &id) || id == 0 || id > 0xFFFF) {
    return false;
  }
  found = {font, uint16_t(id), false};
  return true;
}

// Tries the answers already known, the fallbacks already open, the remaining candidates, and last
// a replacement. The answer is kept by character alone, so the three faces share it.
PdfFonts::Found PdfFonts::Fallback(char32_t c) {
  if (auto known = fallbackGlyphs_.find(c); known != fallbackGlyphs_.end()) return known->second;
  Found glyph{};
  // Open fallbacks come before the sorted list, even if a better placed font has the character
  // too; this keeps down the number of fonts in the document.
  for (int font : fallbacksOpened_) {
    if (Find(font, c, glyph)) return fallbackGlyphs_[c] = glyph;
  }
  if (!candidatesListed_) {
    // Set before the attempt, so a sort that fails is not repeated for the next character.
    candidatesListed_ = true;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
    FcConfigSubstitute(kCurrentConfig, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result;
    // FcFalse keeps fonts in the list that add no characters to those before them.
    sorted_ = FcFontSort(kCurrentConfig, wanted, FcFalse, nullptr, &result);
    FcPatternDestroy(wanted);
    FcFontSet* sorted = sorted_;
    for (int i = 0; sorted != nullptr && i < sorted->nfont; ++i) {
      FcChar8* path = nullptr;
      FcCharSet* chars = nullptr;
      int index = 0;
      if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch ||
          FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) {
        // Without a path or a character set the entry cannot be used as a candidate.
        continue;
      }
      FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
      candidates_.push_back({reinterpret_cast<const char*>(path), index, chars});
    }
  }
  for (const Candidate& candidate : candidates_) {
    if (!FcCharSetHasChar(candidate.Chars, c)) continue;
    const int font = FontFor(candidate.File, candidate.Index);
    // FontFor may return a font that is listed already. A font new to the list enters it even if
    // the lookup below fails.
    if (std::find(fallbacksOpened_.begin(), fallbacksOpened_.end(), font) ==
        fallbacksOpened_.end()) {
      fallbacksOpened_.push_back(font);
    }
    if (Find(font, c, glyph)) return fallbackGlyphs_[c] = glyph;
  }
  // No font has it: the replacement character, from the regular face or a
  // fallback, else a question mark.
  if (!Find(0, kReplacement, glyph)) {
    // Goes one level deep at most, since the inner call has c equal to kReplacement. If a fallback
    // has the replacement character, Replaced comes back false and the question mark is not tried.
    if (c != kReplacement) glyph = Fallback(kReplacement);
    if ((c == kReplacement || glyph.Replaced) && !Find(0, '?', glyph)) glyph = {0, 0, false};
  }
  // Tells Use to record the replacement character as the glyph's text instead of c.
  glyph.Replaced = true;
  return fallbackGlyphs_[c] = glyph;
}

PdfFonts::Found PdfFonts::Lookup(Face face, char32_t c) {
  Found found;
  if (Find(int(face), c, found)) return found;
  return Fallback(c);
}

// A second font entry on the same HarfBuzz objects, one for each pair of font and columns. Its
// Used, Pages and Object start empty, so it gets codes, widths and a PDF object of its own.
int PdfFonts::TwinOf(int font, int columns) {
  // The stored number is the index that push_back below will give the twin, so nothing may be
  // added to fonts_ in between.
  const auto [twin, added] = twins_.try_emplace({font, columns}, int(fonts_.size()));
  if (added) {
    const Font& original = *fonts_[font];
    auto copy = std::make_unique<Font>();
    copy->File = original.File;
    copy->Blob = hb_blob_reference(original.Blob);
    copy->HbFace = hb_face_reference(original.HbFace);
    copy->HbFont = hb_font_reference(original.HbFont);
    fonts_.push_back(std::move(copy));
  }
  return twin->second;
}

Glyph PdfFonts::Use(Found found, char32_t c) {
  // A glyph that two characters share keeps the code of the first. Its
  // width, too, where they take the same columns, or where the later one is
  // a mark (drawn over its base whatever its width); for other columns it
  // is drawn from a twin of its font with widths of its own, as a text
  // reader places each character by the width of its glyph. The replacement
  // glyph takes at least one column even where it stands for a mark: a
  // glyph of no width drawn in a column of its own reads as a break in the
  // line.
  const int columns = found.Replaced ? std::max(ColumnsOf(c), 1) : ColumnsOf(c);
  // If a glyph is recorded with one column and a later character takes two, that character goes to
  // the twin for two columns. A character of no columns stays with the recorded glyph.
  if (const auto known = fonts_[found.Font]->Used.find(found.Id);
      known != fonts_[found.Font]->Used.end() && known->second.Columns != columns &&
      ColumnsOf(c) != 0) {
    found.Font = TwinOf(found.Font, columns);
  }
  Font& font = *fonts_[found.Font];
  // The number also marks the font as used: WriteFonts passes over fonts where it is still 0.
  if (font.Object == 0) font.Object = writer_.Reserve();
  // Changes nothing if the glyph is known. For a new one the page and code are placeholders until
  // they are set below.
  const auto [use, added] = font.Used.try_emplace(
      found.Id, Font::Use{found.Replaced ? kReplacement : c, uint8_t(columns), 0, 0});
  if (added) {
    const auto newPage = [&](int firstCode) {
      // The index in codePages_ becomes Glyph.Page, which pdf_document.cc uses as the number in
      // the font's resource name, so code pages may be added at the end but not moved.
      codePages_.push_back(
          std::make_unique<CodePage>(CodePage{found.Font, writer_.Reserve(), firstCode}));
      font.Pages.push_back(int(codePages_.size()) - 1);
    };
    // An ASCII character takes its own code in the first code page; any
    // other glyph the next free code of the last one.
    if (font.Pages.empty()) newPage(128);
    int pageIndex = font.Pages.front();
    int code = int(c);
    // The test for 128 has to come first, as it keeps large code points from indexing Taken. A
    // replaced ASCII character does not take its own code either, since the glyph there would not
    // be its own.
    if (c >= 128 || found.Replaced || codePages_[pageIndex]->Taken[c]) {
      pageIndex = font.Pages.back();
      CodePage* last = codePages_[pageIndex].get();
      while (last->NextCode < 256 && last->Taken[last->NextCode]) ++last->NextCode;
      // The first glyph beyond ASCII gets code 128 of the first page; once 255 is given out, the
      // next one gets code 0 of a new page.
      if (last->NextCode == 256) {
        newPage(0);
        pageIndex = font.Pages.back();
      }
      code = codePages_[pageIndex]->NextCode++;
    }
    codePages_[pageIndex]->Taken[code] = true;
    codePages_[pageIndex]->Ids[code] = found.Id;
    use->second.Page = uint16_t(pageIndex);
    use->second.Code = uint8_t(code);
  }
  hb_glyph_extents_t extents{};
  hb_font_get_glyph_extents(font.HbFont, found.Id, &extents);
  // The middle of the glyph's ink, measured from its origin, by which DrawCluster centres a mark
  // over its base. In a font of 1000 units per em, a bearing of 100 and a width of 400 give 300.
  const int centre = Scaled(extents.x_bearing + extents.width / 2, hb_face_get_upem(font.HbFace));
  // Columns are those recorded for the glyph, which may differ from c's when c is a mark. The last
  // field is set when the text map would give something other than c, so that the page can supply
  // the real text.
  return {use->second.Page, use->second.Code, use->second.Columns, int16_t(centre),
          found.Replaced || use->second.Text != c};
}

Glyph PdfFonts::GlyphOf(Face face, char32_t c) {
  const int f = int(face);
  // ASCII has a plain table per face, as it makes up the bulk of mail text; other characters are
  // looked up in a map.
  if (c < 128) {
    if (!asciiKnown_[f][c]) {
      ascii_[f][c] = Use(Lookup(face, c), c);
      asciiKnown_[f][c] = true;
    }
    return ascii_[f][c];
  }
  auto [known, added] = others_[f].try_emplace(c);
  // Neither Lookup nor Use touches others_, so the iterator still holds when the result is stored.
  if (added) known->second = Use(Lookup(face, c), c);
  return known->second;
}

// Tells whether text in this face can go into the page as it is. The answer is kept: -2 means not
// yet tested, -1 that some printable character lacks its own code, page or single column. Testing
// gives the printable characters their codes, so they all enter the subset.
int PdfFonts::AsciiPage(Face face) {
  int& page = asciiPage_[int(face)];
  if (page != -2) return page;
  page = GlyphOf(face, ' ').Page;
  for (char32_t c = ' '; c <= '~'; ++c) {
    const Glyph glyph = GlyphOf(face, c);
    // Once page is -1 the first comparison holds for the remaining characters, so the answer
    // cannot turn back.
    if (glyph.Page != page || glyph.Code != c || glyph.Columns != 1 || glyph.OtherText) page = -1;
  }
  return page;
}

// The position in the list equals Glyph.Page. WriteFonts adds no code pages, so the list is the
// same before and after it.
std::vector<int> PdfFonts::PageObjects() const {
  std::vector<int> objects;
  for (const auto& page : codePages_) objects.push_back(page->Object);
  return objects;
}

void PdfFonts::WriteFonts() {
  for (size_t i = 0; i < fonts_.size(); ++i) {
    if (fonts_[i]->Object != 0) WriteFont(*fonts_[i], int(i));
  }
}

void PdfFonts::WriteFont(Font& font, int number) {
  hb_face_t* face = font.HbFace;
  const unsigned unitsPerEm = hb_face_get_upem(face);
  hb_blob_t* cffTable = hb_face_reference_table(face, HB_TAG('C', 'F', 'F', ' '));
  // A font without this table gives an empty blob. The answer selects the CIDFont type, the key
  // for the font program and whether a glyph map is written.
  const bool cff = hb_blob_get_length(cffTable) != 0;
  hb_blob_destroy(cffTable);

  // The subset keeps the glyph indices, which are the codes the pages use.
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (input == nullptr) RuntimeError(kHeapFull, "hb_subset_input_create_or_fail");
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  // Glyph 0 is kept in addition to the used ones, as a font program needs its missing glyph.
  hb_set_add(glyphs, 0);
  for (const auto& [id, use] : font.Used) hb_set_add(glyphs, id);
  // The code pages and the width list name glyphs by their index in the full font, so renumbering
  // would draw wrong glyphs with wrong widths.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  // These tables come on top of those HarfBuzz drops by default. The pages pick and place each
  // glyph themselves, so layout and kerning data would go unused.
  hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag :
       {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
        HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('n', 'a', 'm', 'e')}) {
    hb_set_add(dropped, tag);
  }
  hb_face_t* subset = hb_subset_or_fail(face, input);
  hb_subset_input_destroy(input);
  if (subset == nullptr) RuntimeError(kHeapFull, "hb_subset_or_fail " + font.File);
  hb_blob_t* program = hb_face_reference_blob(subset);
  unsigned programSize = 0;
  // Points into program, which therefore lives until the stream is written.
  const char* programData = hb_blob_get_data(program, &programSize);

  char name[128];
  unsigned nameSize = sizeof name;
  // Returns 0 if the font has no such name; the font's number then serves instead.
  if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &nameSize,
                          name) == 0) {
    std::snprintf(name, sizeof name, "Font%d", number);
  }
  std::string baseFont = SubsetTag(number) + "+";
  for (const char* p = name; *p != 0; ++p) {
    // Keeps the characters that may stand in a PDF name unescaped: "Some Font/Bold" becomes
    // "SomeFontBold".
    if (*p > ' ' && *p < 127 &&
        std::string_view("()<>[]{}/%#").find(*p) == std::string_view::npos) {
      baseFont += *p;
    }
  }

  hb_font_extents_t extents{};
  hb_font_get_h_extents(font.HbFont, &extents);
  hb_position_t capHeight = 0;
  if (!hb_ot_metrics_get_position(font.HbFont, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight)) {
    // Stands in where the font states no capital height.
    capHeight = extents.ascender;
  }
  const float slant = hb_style_get_value(font.HbFont, HB_STYLE_TAG_SLANT_ANGLE);
  // The font's box, from its head table.
  int box[4] = {0, Scaled(extents.descender, unitsPerEm), 1000,
                Scaled(extents.ascender, unitsPerEm)};
  hb_blob_t* head = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned headSize = 0;
  const auto* headData = reinterpret_cast<const unsigned char*>(hb_blob_get_data(head, &headSize));
  // A table too short for the four values leaves the box made from the ascender and descender.
  if (headSize >= 44) {
    for (int i = 0; i < 4; ++i) {
      // Joins two bytes, high one first. The cast brings back the sign: FF 38 is -200, not 65336.
      box[i] = Scaled(int16_t(headData[36 + 2 * i] << 8 | headData[37 + 2 * i]), unitsPerEm);
    }
  }
  hb_blob_destroy(head);

  const int descendant = font.Object;
  // Reserved ahead, because the dictionaries written first refer to these objects.
  const int descriptor = writer_.Reserve();
  const int file = writer_.Reserve();
  for (int page : font.Pages) WriteCodePage(*codePages_[page], baseFont, descendant);

  // Widths other than one cell, as ranges of consecutive glyphs.
  std::string widths;
  for (auto it = font.Used.begin(); it != font.Used.end();) {
    const int width = it->second.Columns * kCellWidth;
    auto last = it;
    // Extends the range while the index goes up by one and the columns stay the same: glyphs 5, 6
    // and 7 of two columns give "5 7 1200".
    while (std::next(last) != font.Used.end() && std::next(last)->first == last->first + 1 &&
           std::next(last)->second.Columns == it->second.Columns) {
      ++last;
    }
    if (width != kCellWidth) {
      widths += std::to_string(it->first) + " " + std::to_string(last->first) + " " +
                std::to_string(width) + " ";
    }
    it = std::next(last);
  }
  writer_.WriteObject(descendant,
                      std::string("<</Type /Font /Subtype ") +
                          (cff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" + baseFont +
                          " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                          " /FontDescriptor " +
                          std::to_string(descriptor) + " 0 R /DW " + std::to_string(kCellWidth) +
                          " /W [" + widths + "]" + (cff ? "" : " /CIDToGIDMap /Identity") + ">>");

  // Fallback fonts are not flagged as fixed pitch, as they are chosen by the characters they hold.
  const int flags = 4 | (number < 3 ? 1 : 0) | (slant != 0 ? 64 : 0);
  // The name has at most 134 characters, seven for the tag and "+" and 127 from the buffer, which
  // leaves room for the numbers.
  char descriptorText[512];
  std::snprintf(descriptorText, sizeof descriptorText,
                "<</Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [%d %d %d %d]"
                " /ItalicAngle %.1f /Ascent %d /Descent %d /CapHeight %d /StemV 80 /%s %d 0 R>>",
                baseFont.c_str(), flags, box[0], box[1], box[2], box[3], double(-slant),
                Scaled(extents.ascender, unitsPerEm), Scaled(extents.descender, unitsPerEm),
                Scaled(capHeight, unitsPerEm), cff ? "FontFile3" : "FontFile2", file);
  writer_.WriteObject(descriptor, descriptorText);
  // The stream is the whole subset font file, so for CFF outlines it is declared as OpenType and
  // not as bare CFF data.
  writer_.WriteStream(file, cff ? "/Subtype /OpenType" : "",
                      std::string_view(programData, programSize));
  hb_blob_destroy(program);
  hb_face_destroy(subset);
}

void PdfFonts::WriteCodePage(const CodePage& page, const std::string& baseFont, int descendant) {
  const Font& font = *fonts_[page.Font];
  const int encoding = writer_.Reserve();
  const int textMap = writer_.Reserve();
  writer_.WriteObject(page.Object, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
                                       " /Encoding " + std::to_string(encoding) +
                                       " 0 R /DescendantFonts [" + std::to_string(descendant) +
                                       " 0 R] /ToUnicode " + std::to_string(textMap) + " 0 R>>");
  // The codes to the glyphs, and the codes to the text, in blocks of at
  // most 100 entries.
  std::string glyphs, texts;
  std::string glyphBlock, textBlock;
  int count = 0;
  // Both maps get one entry per code, so one count serves for the two blocks.
  const auto endBlock = [&] {
    glyphs += std::to_string(count) + " begincidchar\n" + glyphBlock + "endcidchar\n";
    texts += std::to_string(count) + " beginbfchar\n" + textBlock + "endbfchar\n";
    glyphBlock.clear();
    textBlock.clear();
    count = 0;
  };
  for (int code = 0; code < 256; ++code) {
    if (!page.Taken[code]) continue;
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", unsigned(code));
    const std::string hex = digits;
    glyphBlock += "<" + hex + "> " + std::to_string(page.Ids[code]) + "\n";
    // Use fills Ids and Used together, so at() finds the glyph. Two characters that share a glyph
    // both read as the first one here.
    textBlock += "<" + hex + "> <" + Utf16Hex(font.Used.at(page.Ids[code]).Text) + ">\n";
    // 228 codes give blocks of 100, 100 and 28.
    if (++count == 100) endBlock();
  }
  // Writes the remainder, and no empty block when the count is a multiple of 100.
  if (count > 0) endBlock();

  // The object number makes the name different for each code page.
  const std::string name = "PscribeCodes" + std::to_string(page.Object);
  const std::string head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
  const std::string tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  // Declares codes of one byte, matching the single bytes that the pages' strings hold.
  const std::string space = "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  writer_.WriteStream(
      encoding,
      "/Type /CMap /CMapName /" + name +
          " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>",
      head + "/CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>> def\n" +
          "/CMapName /" + name + " def\n/CMapType 1 def\n" + space + glyphs + tail);
  writer_.WriteStream(
      textMap, "",
      head + "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n" +
          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n" + space + texts + tail);
}
