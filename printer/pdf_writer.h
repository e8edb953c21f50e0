// A PDF file written front to back: streams compressed with Flate as
// objects of their own, the other objects gathered into compressed object
// streams, and at the end a cross-reference stream. Nothing is kept but
// where each object is, the object stream being filled and the pages'
// contents waiting for their batch, so a document of any length is
// written in the same memory.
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

  // Writes object number (reserved, not yet written) as body, a
  // dictionary, array or other direct object; it goes into an object
  // stream.
  void WriteObject(int number, std::string_view body);

  // Writes object number as a stream of data, compressed; dictionary holds
  // the entries besides /Length and /Filter ("/Type /X ..." or empty).
  void WriteStream(int number, std::string_view dictionary, std::string_view data);

  // As WriteStream for a page's content, which has no dictionary entries
  // of its own: it waits with the contents before it and is compressed
  // with them, a batch at a time on several threads. Written by the time
  // Finish returns.
  void WritePageContent(int number, std::string data);

  // Writes the last object stream and the cross-reference stream, which
  // names the catalog root and the document information info. Every
  // reserved object must be written by then.
  void Finish(int root, int info);

 private:
  // Where an object is: at an offset of the file, or the index-th object of
  // object stream Place.
  struct Location {
    uint64_t Place = 0;
    uint32_t Index = 0;
    bool InStream = false;
  };

  struct Content {
    int Number;
    std::string Data, Compressed;
  };

  void Put(std::string_view text);
  void PutStream(int number, std::string_view dictionary, std::string_view compressed);
  void WriteObjectStream();
  void WritePageContents();

  TextFile& output_;
  uint64_t offset_ = 0;
  std::vector<Location> locations_;  // by object number - 1
  // One per thread compressing a batch of pages' contents; the first also
  // compresses every other stream, on the writer's thread.
  std::vector<struct libdeflate_compressor*> compressors_;
  std::string compressed_;

  std::vector<Content> contents_;  // pages' contents waiting for their batch

  // The object stream being filled.
  int streamNumber_ = 0;  // 0: none begun
  std::string streamIndex_, streamBodies_;
  uint32_t streamCount_ = 0;
};

// text as a PDF text string: UTF-16BE with its byte order mark, in hex.
// text is UTF-8; bytes that are no valid UTF-8 come out as U+FFFD.
std::string PdfTextString(std::string_view text);

// c as UTF-16BE in hex digits (capitals): four for a character of the
// Basic Multilingual Plane, eight (a surrogate pair) for any other.
std::string Utf16Hex(char32_t c);

#endif  // PRINTER_PDF_WRITER_H_
