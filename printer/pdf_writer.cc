#include "printer/pdf_writer.h"

#include <libdeflate.h>

#include "platform/process.h"
#include "printer/display_text.h"

namespace {

// Flate at its fastest level: on pages of text the higher levels gain a few
// per cent at twice the time.
constexpr int kCompression = 1;

// Objects gathered into one object stream: enough for them to compress
// well together, few enough for a reader to find one quickly.
constexpr uint32_t kObjectsPerStream = 200;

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
  locations_.emplace_back();
  return int(locations_.size());
}

void PdfWriter::PutStream(int number, std::string_view dictionary, std::string_view data) {
  // FlateDecode reads the zlib format.
  compressed_.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
  const size_t size = libdeflate_zlib_compress(compressor_, data.data(), data.size(),
                                               compressed_.data(), compressed_.size());
  if (size == 0) RuntimeError(kHeapFull, "libdeflate_zlib_compress");
  compressed_.resize(size);

  locations_[number - 1] = {offset_, 0, false};
  Put(std::to_string(number));
  Put(" 0 obj\n<<");
  Put(dictionary);
  Put(" /Filter /FlateDecode /Length ");
  Put(std::to_string(compressed_.size()));
  Put(">>\nstream\n");
  Put(compressed_);
  Put("\nendstream\nendobj\n");
}

void PdfWriter::WriteStream(int number, std::string_view dictionary, std::string_view data) {
  PutStream(number, dictionary, data);
}

void PdfWriter::WriteObject(int number, std::string_view body) {
  if (streamNumber_ == 0) streamNumber_ = Reserve();
  locations_[number - 1] = {uint64_t(streamNumber_), streamCount_, true};
  streamIndex_ += std::to_string(number) + " " + std::to_string(streamBodies_.size()) + " ";
  streamBodies_ += body;
  streamBodies_ += '\n';
  if (++streamCount_ == kObjectsPerStream) WriteObjectStream();
}

void PdfWriter::WriteObjectStream() {
  if (streamNumber_ == 0) return;
  streamIndex_ += '\n';
  PutStream(streamNumber_,
            "/Type /ObjStm /N " + std::to_string(streamCount_) + " /First " +
                std::to_string(streamIndex_.size()),
            streamIndex_ + streamBodies_);
  streamNumber_ = 0;
  streamIndex_.clear();
  streamBodies_.clear();
  streamCount_ = 0;
}

void PdfWriter::Finish(int root, int info) {
  WriteObjectStream();
  const int number = Reserve();
  locations_[number - 1] = {offset_, 0, false};
  // Entries of 1 + 5 + 2 bytes: the kind (0 free, 1 at an offset, 2 in an
  // object stream), the offset or the object stream, the generation or
  // the index; object 0 heads the free list.
  std::string entries;
  const auto entry = [&](int kind, uint64_t place, uint32_t index) {
    entries += char(kind);
    for (int shift = 32; shift >= 0; shift -= 8) entries += char((place >> shift) & 0xFF);
    entries += char((index >> 8) & 0xFF);
    entries += char(index & 0xFF);
  };
  entry(0, 0, 0xFFFF);
  for (const Location& location : locations_) {
    entry(location.InStream ? 2 : 1, location.Place, location.Index);
  }
  const uint64_t start = offset_;
  PutStream(number,
            "/Type /XRef /Size " + std::to_string(locations_.size() + 1) + " /W [1 5 2] /Root " +
                std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R",
            entries);
  Put("startxref\n");
  Put(std::to_string(start));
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
