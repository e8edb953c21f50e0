#include "printer/pdf_document.h"

#include <paper.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/raw_file.h"
#include "printer/display_text.h"
#include "printer/mail_decoder.h"
#include "printer/message_pages.h"
#include "printer/pdf_fonts.h"
#include "printer/pdf_writer.h"
#include "printer/printer_settings.h"

namespace {

// The page model of the PostScript document's prologue.
constexpr int kLeft = 20;
constexpr int kHeaderY = 750;
constexpr int kFooterY = 50;
constexpr int kPageNumberX = 500;
constexpr int kFirstLineY = 720;
constexpr int kLowestLineY = 100;
constexpr int kHeadingSize = 16;

struct FaceOfKind {
  Face Style;
  int Size;
  int LineStep;
};
// By LineKind: plain, bold, italics.
constexpr FaceOfKind kFaces[] = {
    {Face::kRegular, 10, 12},
    {Face::kBold, 10, 12},
    {Face::kItalic, 8, 10},
};

constexpr int kCellWidth = 600;        // a column, in 1/1000 of the font size
constexpr uint8_t kReadDenyNone = 64;  // file mode: read access, sharing deny-none

// The system's paper size in points (libpaper: PAPERSIZE, /etc/papersize),
// else Letter.
void PaperSize(int& width, int& height) {
  width = 612;
  height = 792;
  paperinit();
  if (char* name = systempapername(); name != nullptr) {
    if (const struct paper* paper = paperinfo(name); paper != nullptr) {
      width = int(paperpswidth(paper) + 0.5);
      height = int(paperpsheight(paper) + 0.5);
    }
    std::free(name);  // systempapername gives a copy of its own
  }
  paperdone();
}

// Now as a PDF date, D:YYYYMMDDHHmmSS+HH'mm'; or, where SOURCE_DATE_EPOCH
// gives a time (as it does for reproducible documents), that time in UTC.
std::string PdfDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm when{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long fixed = epoch != nullptr ? std::strtoll(epoch, &end, 10) : 0;
  if (epoch != nullptr && *epoch != 0 && *end == 0) {
    now = std::time_t(fixed);
    gmtime_r(&now, &when);
  } else {
    localtime_r(&now, &when);
  }
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &when);
  const int minutes = int(std::labs(when.tm_gmtoff) / 60 % (24 * 60));
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d'%02d'", when.tm_gmtoff < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return std::string(text) + zone;
}

std::string ReadWholeFile(const ShortStr<>& fileName) {
  const uint8_t mode = FileMode();
  SetFileMode(kReadDenyNone);
  RawFile file;
  const DosError error = RawReset(file, fileName);
  SetFileMode(mode);
  if (error != kNoError) PrinterUsageError("could not read " + fileName);
  std::string bytes;
  constexpr int kBlock = 1 << 16;
  for (int got = kBlock; got == kBlock;) {
    const size_t size = bytes.size();
    bytes.resize(size + kBlock);
    got = RawBlockRead(file, bytes.data() + size, kBlock);
    bytes.resize(size + got);
  }
  RawClose(file);
  return bytes;
}

// The first 255 columns of a heading text.
std::string Heading(const std::string& text) { return std::string(PiecesOf(text).front()); }

class PdfFormat : public DocumentFormat {
 public:
  void Begin(TextFile& output) override;
  void AddMessage(TextFile& output, ShortStr<> fileName) override;
  void End(TextFile& output) override;

 private:
  void StartPage();
  void EndPage();
  void SelectFace(const FaceOfKind& face);
  void DrawLine(std::string_view text);
  void DrawText(int x, int y, std::string_view text, Face face, int size);
  void DrawCluster(std::string_view cluster, int width, Face face, int size);
  void MoveTo(int x, int y);
  void OpenString(const Glyph& glyph, int size);
  void Adjust(int amount);
  void AddCode(uint8_t code);
  void CloseString();
  void AddOutlineItem(const std::string& title);
  void WriteLastOutlineItem(int next);

  std::unique_ptr<PdfWriter> writer_;
  std::unique_ptr<PdfFonts> fonts_;
  int width_ = 0, height_ = 0;
  int catalog_ = 0, pages_ = 0, outlines_ = 0, resources_ = 0, info_ = 0;
  std::vector<int> pageObjects_;
  std::string title_;

  // The message being drawn.
  std::string from_, date_;
  int pageNumber_ = 0;
  int page_ = 0;  // object number of the page being drawn
  int vert_ = 0;
  const FaceOfKind* face_ = &kFaces[kPlainLine];
  std::string content_;
  int contentFont_ = -1, contentSize_ = 0;   // the text state's font
  int lineX_ = 0, lineY_ = 0, leading_ = 0;  // and its line start and leading
  bool inString_ = false;
  size_t nextLine_ = 0;      // where the line's T* stands, npos for none
  bool simpleLine_ = false;  // the line so far is one string in the font in force

  // The outline: its first item, and the last one, written once the next
  // one's number is known.
  int firstItem_ = 0, itemCount_ = 0;
  int lastItem_ = 0, lastItemPrevious_ = 0, lastItemPage_ = 0;
  std::string lastItemTitle_;
};

void PdfFormat::Begin(TextFile& output) {
  writer_ = std::make_unique<PdfWriter>(output);
  fonts_ = std::make_unique<PdfFonts>(*writer_);
  PaperSize(width_, height_);
  catalog_ = writer_->Reserve();
  pages_ = writer_->Reserve();
  outlines_ = writer_->Reserve();
  resources_ = writer_->Reserve();
  info_ = writer_->Reserve();
}

void PdfFormat::SelectFace(const FaceOfKind& face) { face_ = &face; }

void PdfFormat::CloseString() {
  if (inString_) content_ += ")]TJ\n";
  inString_ = false;
}

void PdfFormat::OpenString(const Glyph& glyph, int size) {
  if (glyph.Page != contentFont_ || size != contentSize_) {
    simpleLine_ = false;
    CloseString();
    content_ += "/F" + std::to_string(glyph.Page) + " " + std::to_string(size) + " Tf\n";
    contentFont_ = glyph.Page;
    contentSize_ = size;
  }
  if (!inString_) content_ += "[(";
  inString_ = true;
}

// A move of the pen by amount/1000 of the font size to the left.
void PdfFormat::Adjust(int amount) {
  if (amount == 0) return;
  simpleLine_ = false;
  if (!inString_) content_ += "[(";
  inString_ = true;
  content_ += ")" + std::to_string(amount) + "(";
}

// The glyph's code in the open string, escaped as a literal string needs:
// "\" before "(", ")" and "\", and CR written as \r, which a reader would
// otherwise take for a line end.
void PdfFormat::AddCode(uint8_t code) {
  if (code == '(' || code == ')' || code == '\\') {
    content_ += '\\';
  } else if (code == '\r') {
    content_ += "\\r";
    return;
  }
  content_ += char(code);
}

// The text state's line start moves to (x, y): by a line step where it can,
// as most lines go.
void PdfFormat::MoveTo(int x, int y) {
  CloseString();
  const int step = lineY_ - y;
  nextLine_ = std::string::npos;
  if (x == lineX_ && step > 0) {
    if (step != leading_) content_ += std::to_string(step) + " TL\n";
    leading_ = step;
    nextLine_ = content_.size();
    content_ += "T*\n";
  } else {
    content_ += "1 0 0 1 " + std::to_string(x) + " " + std::to_string(y) + " Tm\n";
  }
  lineX_ = x;
  lineY_ = y;
}

// Draws one cluster of width columns: its base, and the code points after
// it (marks, modifiers, the rest of a sequence) centred over the base, so
// that the cluster keeps to its columns; the pen moves by width columns
// whatever the glyphs' widths are (a glyph shared with a character of
// another width, such as the replacement glyph, keeps the width of the
// first). When any of its glyphs stands for other text, the whole cluster
// is drawn inside one span whose ActualText is the cluster's text, so that
// no part of it is read twice.
void PdfFormat::DrawCluster(std::string_view cluster, int width, Face face, int size) {
  const auto next = [&](size_t& pos) {
    const char32_t c = NextCodePoint(cluster, pos);
    return c == '\t' ? ' ' : c;  // a tab takes one column, as in the PostScript document
  };
  bool replaced = false;
  for (size_t pos = 0; pos < cluster.size() && !replaced;) {
    replaced = fonts_->GlyphOf(face, next(pos)).OtherText;
  }
  if (replaced) {
    CloseString();
    content_ += "/Span <</ActualText " + PdfTextString(cluster) + ">> BDC\n";
    simpleLine_ = false;
  }
  bool first = true;
  for (size_t pos = 0; pos < cluster.size();) {
    const char32_t c = next(pos);
    const Glyph glyph = fonts_->GlyphOf(face, c);
    OpenString(glyph, size);
    if (first) {
      AddCode(glyph.Code);
      Adjust((glyph.Columns - width) * kCellWidth);
    } else {
      const int shift = width * kCellWidth / 2 + glyph.Centre;
      Adjust(shift);
      AddCode(glyph.Code);
      Adjust(glyph.Columns * kCellWidth - shift);
    }
    first = false;
  }
  if (replaced) {
    CloseString();
    content_ += "EMC\n";
  }
}

void PdfFormat::DrawText(int x, int y, std::string_view text, Face face, int size) {
  MoveTo(x, y);
  simpleLine_ = true;
  const int asciiPage = IsPrintableAscii(text) ? fonts_->AsciiPage(face) : -1;
  if (asciiPage >= 0) {
    // Each character is its own code: the text goes as it is, escaped.
    OpenString(Glyph{uint16_t(asciiPage), 0, 1, 0, false}, size);
    for (size_t at = 0; at < text.size();) {
      const size_t special = std::min(text.find_first_of("()\\", at), text.size());
      content_.append(text.substr(at, special - at));
      if (special == text.size()) break;
      content_ += '\\';
      content_ += text[special];
      at = special + 1;
    }
  } else if (!std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) {
    for (const Cluster& cluster : ClustersOf(text)) {
      DrawCluster(text.substr(cluster.Begin, cluster.End - cluster.Begin), cluster.Width, face,
                  size);
    }
  } else {
    for (size_t i = 0; i < text.size(); ++i) {
      const Glyph glyph = fonts_->GlyphOf(face, char32_t(text[i]));
      if (glyph.OtherText || glyph.Columns != 1 || text[i] == '\t') {
        DrawCluster(text.substr(i, 1), 1, face, size);
      } else {
        OpenString(glyph, size);
        AddCode(glyph.Code);
      }
    }
  }
  CloseString();
  // Most lines are one string on the next line: "(text)'" says that in
  // four characters more than the text.
  constexpr std::string_view kShown = "T*\n[(";
  if (simpleLine_ && nextLine_ != std::string::npos &&
      content_.compare(nextLine_, kShown.size(), kShown) == 0) {
    content_.replace(nextLine_, kShown.size(), "(");
    content_.replace(content_.size() - 5, 5, ")'\n");
  }
}

void PdfFormat::StartPage() {
  ++pageNumber_;
  page_ = writer_->Reserve();
  pageObjects_.push_back(page_);
  vert_ = kFirstLineY;
  content_ = "BT\n";
  contentFont_ = -1;
  lineX_ = lineY_ = leading_ = 0;
  DrawText(kLeft, kHeaderY, from_, Face::kBold, kHeadingSize);
  DrawText(kLeft, kFooterY, date_, Face::kBold, kHeadingSize);
  DrawText(kPageNumberX, kFooterY, "Page " + std::to_string(pageNumber_), Face::kBold,
           kHeadingSize);
  SelectFace(kFaces[kPlainLine]);
}

void PdfFormat::EndPage() {
  content_ += "ET\n";
  const int contents = writer_->Reserve();
  writer_->WritePageContent(contents, std::move(content_));
  content_.clear();
  // The paper size and the fonts are the page tree's, which every page
  // inherits.
  writer_->WriteObject(page_, "<</Type /Page /Parent " + std::to_string(pages_) +
                                  " 0 R /Contents " + std::to_string(contents) + " 0 R>>");
}

void PdfFormat::AddOutlineItem(const std::string& title) {
  const int item = writer_->Reserve();
  if (lastItem_ == 0) {
    firstItem_ = item;
  } else {
    WriteLastOutlineItem(item);
  }
  lastItemPrevious_ = lastItem_;
  lastItem_ = item;
  lastItemTitle_ = title;
  lastItemPage_ = page_;
  ++itemCount_;
}

// The last outline item, linked to the one before it and to next (0 when it
// stays the last).
void PdfFormat::WriteLastOutlineItem(int next) {
  writer_->WriteObject(
      lastItem_,
      "<</Title " + PdfTextString(lastItemTitle_) + " /Parent " + std::to_string(outlines_) +
          " 0 R /Dest [" + std::to_string(lastItemPage_) + " 0 R /XYZ null null null]" +
          (lastItemPrevious_ != 0 ? " /Prev " + std::to_string(lastItemPrevious_) + " 0 R"
                                  : std::string()) +
          (next != 0 ? " /Next " + std::to_string(next) + " 0 R" : std::string()) + ">>");
}

// A line of the body at the line position, on a new page when the position
// has sunk below the page's last line.
void PdfFormat::DrawLine(std::string_view text) {
  if (vert_ < kLowestLineY) {
    EndPage();
    StartPage();
  }
  DrawText(kLeft, vert_, text, face_->Style, face_->Size);
  vert_ -= face_->LineStep;
}

void PdfFormat::AddMessage(TextFile& /*output*/, ShortStr<> fileName) {
  const std::string raw = ReadWholeFile(fileName);
  const DecodedMessage message = DecodeMessage(raw);
  from_ = Heading(message.From);
  date_ = Heading(message.Date);
  const std::string title = !message.Subject.empty() ? message.Subject
                            : !message.From.empty()  ? message.From
                                                     : fileName.str();
  if (title_.empty()) title_ = title;

  pageNumber_ = 0;
  StartPage();
  AddOutlineItem(title);
  LineKind previousKind = kPlainLine;
  int32_t piecesRead = 0;
  const int32_t maxLines = PrinterSettings.MaxLines;
  for (const DisplayLine& line : message.Lines) {
    for (const std::string_view piece : PiecesOf(line.Text)) {
      if (maxLines != 0 && piecesRead >= maxLines) break;
      ++piecesRead;
      const LineKind kind = LineKindOf(piece, line.InHeaderBlock);
      if (kind != previousKind) SelectFace(kFaces[kind]);
      // Most pieces fit a line: a piece takes no more columns than bytes.
      if (piece.size() <= size_t(kWrapWidth)) {
        DrawLine(piece);
      } else {
        for (const std::string& text : WrappedLines(piece)) DrawLine(text);
      }
      previousKind = kind;
    }
  }
  EndPage();
}

void PdfFormat::End(TextFile& /*output*/) {
  if (lastItem_ != 0) WriteLastOutlineItem(0);
  writer_->WriteObject(outlines_, "<</Type /Outlines /First " + std::to_string(firstItem_) +
                                      " 0 R /Last " + std::to_string(lastItem_) + " 0 R /Count " +
                                      std::to_string(itemCount_) + ">>");
  fonts_->WriteFonts();
  std::string fontList;
  const std::vector<int> fontObjects = fonts_->PageObjects();
  for (size_t i = 0; i < fontObjects.size(); ++i) {
    fontList += "/F" + std::to_string(i) + " " + std::to_string(fontObjects[i]) + " 0 R ";
  }
  writer_->WriteObject(resources_, "<</Font <<" + fontList + ">> /ProcSet [/PDF /Text]>>");
  std::string kids;
  for (int page : pageObjects_) kids += std::to_string(page) + " 0 R ";
  writer_->WriteObject(pages_, "<</Type /Pages /MediaBox [0 0 " + std::to_string(width_) + " " +
                                   std::to_string(height_) + "] /Resources " +
                                   std::to_string(resources_) + " 0 R /Kids [" + kids +
                                   "] /Count " + std::to_string(pageObjects_.size()) + ">>");
  writer_->WriteObject(catalog_, "<</Type /Catalog /Pages " + std::to_string(pages_) +
                                     " 0 R /Outlines " + std::to_string(outlines_) +
                                     " 0 R /PageMode /UseOutlines>>");
  writer_->WriteObject(info_, "<</Title " + PdfTextString(title_) +
                                  " /Creator (pscribe) /Producer (pscribe) /CreationDate (" +
                                  PdfDateNow() + ")>>");
  writer_->Finish(catalog_, info_);
}

}  // namespace

std::unique_ptr<DocumentFormat> MakePdfFormat() { return std::make_unique<PdfFormat>(); }
