// A PDF file written front to back: numbered objects, streams compressed
// with Flate, and at the end the cross-reference table and the trailer.
// Nothing is kept but the offset of each object, so a document of any
// length is written in the same memory.
#ifndef PRINTER_PDF_WRITER_H_
#define PRINTER_PDF_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

class PdfWriter {
 public:
  // Writes the file header to output, which stays open for the writer's
  // life.
  explicit PdfWriter(TextFile& output);
  ~PdfWriter();
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // A new object number, for an object written later (any order).
  int Reserve();

  // Writes object number (reserved, not yet written) as body, which is the
  // text between "N 0 obj" and "endobj".
  void WriteObject(int number, std::string_view body);

  // Writes object number as a stream of data, compressed; dictionary holds
  // the entries besides /Length and /Filter ("/Type /X ..." or empty).
  void WriteStream(int number, std::string_view dictionary, std::string_view data);

  // Writes the cross-reference table and the trailer naming the catalog
  // root and the document information info. Every reserved object must be
  // written by then.
  void Finish(int root, int info);

 private:
  void Put(std::string_view text);
  void BeginObject(int number);

  TextFile& output_;
  uint64_t offset_ = 0;
  std::vector<uint64_t> offsets_;  // by object number - 1; 0 while unwritten
  struct libdeflate_compressor* compressor_;
  std::string compressed_;
};

// text as a PDF text string: UTF-16BE with its byte order mark, in hex.
// text is UTF-8; bytes that are no valid UTF-8 come out as U+FFFD.
std::string PdfTextString(std::string_view text);

#endif  // PRINTER_PDF_WRITER_H_
