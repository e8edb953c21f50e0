#include "printer/pdf_writer.h"

#include <libdeflate.h>

#include <cstdio>

#include "platform/process.h"
#include "printer/display_text.h"

namespace {

// Flate at its fastest level: on pages of text the higher levels gain a few
// per cent at twice the time.
constexpr int kCompression = 1;

}  // namespace

PdfWriter::PdfWriter(TextFile& output)
    : output_(output), compressor_(libdeflate_alloc_compressor(kCompression)) {
  if (compressor_ == nullptr) RuntimeError(kHeapFull, "libdeflate_alloc_compressor");
  // The second line's bytes above 127 mark the file as binary.
  Put("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
}

PdfWriter::~PdfWriter() { libdeflate_free_compressor(compressor_); }

void PdfWriter::Put(std::string_view text) {
  TextWrite(output_, text);
  offset_ += text.size();
}

int PdfWriter::Reserve() {
  offsets_.push_back(0);
  return int(offsets_.size());
}

void PdfWriter::BeginObject(int number) {
  offsets_[number - 1] = offset_;
  Put(std::to_string(number));
  Put(" 0 obj\n");
}

void PdfWriter::WriteObject(int number, std::string_view body) {
  BeginObject(number);
  Put(body);
  Put("\nendobj\n");
}

void PdfWriter::WriteStream(int number, std::string_view dictionary, std::string_view data) {
  // FlateDecode reads the zlib format.
  compressed_.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
  const size_t size = libdeflate_zlib_compress(compressor_, data.data(), data.size(),
                                               compressed_.data(), compressed_.size());
  if (size == 0) RuntimeError(kHeapFull, "libdeflate_zlib_compress");
  compressed_.resize(size);

  BeginObject(number);
  Put("<<");
  Put(dictionary);
  Put(" /Filter /FlateDecode /Length ");
  Put(std::to_string(compressed_.size()));
  Put(">>\nstream\n");
  Put(compressed_);
  Put("\nendstream\nendobj\n");
}

void PdfWriter::Finish(int root, int info) {
  const uint64_t xref = offset_;
  Put("xref\n0 ");
  Put(std::to_string(offsets_.size() + 1));
  Put("\n0000000000 65535 f\r\n");
  char entry[24];
  for (uint64_t at : offsets_) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n", static_cast<unsigned long long>(at));
    Put(entry);
  }
  Put("trailer\n<</Size ");
  Put(std::to_string(offsets_.size() + 1));
  Put(" /Root ");
  Put(std::to_string(root));
  Put(" 0 R /Info ");
  Put(std::to_string(info));
  Put(" 0 R>>\nstartxref\n");
  Put(std::to_string(xref));
  Put("\n%%EOF\n");
}

std::string PdfTextString(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
  };
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = NextCodePoint(text, pos);
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  out += '>';
  return out;
}
