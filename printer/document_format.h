// The format of the document that PrintAllFiles writes, chosen by the
// printer language: the PostScript document or the PDF document. The output
// belongs to PrintAllFiles, which opens and closes it; a format writes the
// document's beginning, each message in command-line order, and its end.
#ifndef PRINTER_DOCUMENT_FORMAT_H_
#define PRINTER_DOCUMENT_FORMAT_H_

#include "platform/text_file.h"
#include "strutil/short_str.h"

class DocumentFormat {
 public:
  virtual ~DocumentFormat() = default;

  virtual void Begin(TextFile& output) = 0;

  // A message file that cannot be read ends the run: "could not read " +
  // fileName and the usage text; the document stays unfinished.
  virtual void AddMessage(TextFile& output, ShortStr<> fileName) = 0;

  virtual void End(TextFile& output) = 0;
};

#endif  // PRINTER_DOCUMENT_FORMAT_H_
