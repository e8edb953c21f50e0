#include "printer/document.h"

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/args.h"
#include "platform/file_id.h"
#include "platform/overlay.h"
#include "printer/document_format.h"
#include "printer/message_pages.h"
#include "printer/printer_settings.h"
#include "strutil/string_routines.h"

namespace {

constexpr std::string_view kPrologue[] = {
    "%! PS",
    "",
    "/bigbold",
    "{",
    "  /Courier-Bold findfont 16 scalefont setfont",
    "} def",
    "",
    "/bold",
    "{",
    "  /Courier-Bold findfont 10 scalefont setfont",
    "  /vertdiff 12 def",
    "} def",
    "",
    "/italics",
    "{",
    "  /Courier-Oblique findfont 8 scalefont setfont",
    "  /vertdiff 10 def",
    "} def",
    "",
    "/plain",
    "{",
    "  /Courier findfont 10 scalefont setfont",
    "  /vertdiff 12 def",
    "} def",
    "",
    "/header",
    "{",
    "  20 750 moveto headerfrom show",
    "} def",
    "",
    "/footer",
    "{",
    "  20 50 moveto headerdate show",
    "  500 50 moveto (Page ) show pageno pagenostr cvs show",
    "} def",
    "",
    "/startpage",
    "{",
    "  /vert 720 def",
    "  /pageno pageno 1 add def",
    "  bigbold",
    "  header",
    "  footer",
    "  plain",
    "} def",
    "",
    "/newpage",
    "{",
    "  showpage",
    "  startpage",
    "} def",
    "",
    "/n",
    "{",
    "% check here if vert is <100, and if so start a new page",
    "  vert 100 lt {newpage} if",
    "  20 vert moveto",
    "  show",
    "  /vert vert vertdiff sub def",
    "} def",
    "",
    "/pagenostr 20 string def",
    "",
};
static_assert(std::size(kPrologue) == 63);

// The message files' names, in command-line order.
std::vector<std::string> MessageNames() {
  std::vector<std::string> names;
  for (int i = PrinterSettings.FirstFile; i <= ArgCount(); ++i) {
    names.push_back(SlashesToBackslashes(ArgText(i)).str());
  }
  return names;
}

// The PostScript document: the prologue, each message's pages, "% done".
class PostScriptFormat : public DocumentFormat {
 public:
  // names: the message files' names (MessageNames).
  explicit PostScriptFormat(std::vector<std::string> names) : names_(std::move(names)) {}

  void Begin(TextFile& output) override {
    // PrintMessage opens the messages in this order, each once.
    TextReadAhead(std::move(names_));
    WritePrologue(output);
  }
  void AddMessage(TextFile& output, ShortStr<> fileName) override {
    PrintMessage(output, fileName);
  }
  void End(TextFile& output) override { WriteTrailer(output); }

 private:
  std::vector<std::string> names_;
};

// The PDF document comes from the overlay pscribe-pdf, so that the
// libraries it needs are loaded only in the runs that write one.
std::unique_ptr<DocumentFormat> FormatOf(const ShortStr<>& language,
                                         std::vector<std::string> names) {
  if (language == "pdf") {
    using NewFormat = DocumentFormat* (*)();
    const auto newPdfFormat =
        reinterpret_cast<NewFormat>(OverlayEntry("pscribe-pdf", "PscribeNewPdfFormat"));
    return std::unique_ptr<DocumentFormat>(newPdfFormat());
  }
  return std::make_unique<PostScriptFormat>(std::move(names));
}

}  // namespace

void WritePrologue(TextFile& output) {
  for (std::string_view line : kPrologue) TextWriteLine(output, line);
}

void WriteTrailer(TextFile& output) { TextWriteLine(output, "% done"); }

void PrintAllFiles() {
  const int count = ArgCount();
  std::vector<std::string> names = MessageNames();
  // Replacing an existing output must not destroy a message that is still
  // to be printed. (A message that is the output only once it has been
  // created, through an alias, is refused when it is opened.)
  FileId existing;
  if (FileIdOf(PrinterSettings.OutputName, existing) && AnyInputIs(names, existing)) {
    PrinterUsageError("could not write to " + PrinterSettings.OutputName);
  }
  TextFile output;
  if (TextRewrite(output, PrinterSettings.OutputName) != 0) {
    PrinterUsageError("could not write to " + PrinterSettings.OutputName);
  }
  const std::unique_ptr<DocumentFormat> format =
      FormatOf(PrinterSettings.Language, std::move(names));
  format->Begin(output);
  for (int i = PrinterSettings.FirstFile; i <= count; ++i) {
    format->AddMessage(output, SlashesToBackslashes(ArgText(i)));
  }
  format->End(output);
  TextClose(output);
}
