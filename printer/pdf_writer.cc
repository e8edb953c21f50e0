#include "printer/pdf_writer.h"

#include <libdeflate.h>
#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <system_error>
#include <thread>

#include "platform/process.h"
#include "printer/display_text.h"

namespace {

// Flate at its fastest level: on pages of text the higher levels gain a few
// per cent at twice the time.
constexpr int kCompression = 1;

// Objects gathered into one object stream: enough for them to compress
// well together, few enough for a reader to find one quickly.
constexpr uint32_t kObjectsPerStream = 200;

// Pages' contents compressed together, and the threads that share them.
constexpr size_t kContentBatch = 64;
constexpr unsigned kMostThreads = 4;

// data compressed by compressor into out, in the zlib format FlateDecode
// reads; out is empty if the compressor failed.
void Compress(libdeflate_compressor* compressor, std::string_view data, std::string& out) {
  out.resize(libdeflate_zlib_compress_bound(compressor, data.size()));
  out.resize(
      libdeflate_zlib_compress(compressor, data.data(), data.size(), out.data(), out.size()));
}

}  // namespace

PdfWriter::PdfWriter(TextFile& output) : output_(output) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  for (unsigned i = 0; i < threads; ++i) {
    compressors_.push_back(libdeflate_alloc_compressor(kCompression));
    if (compressors_.back() == nullptr) RuntimeError(kHeapFull, "libdeflate_alloc_compressor");
  }
  // The second line's bytes above 127 mark the file as binary.
  Put("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
}

PdfWriter::~PdfWriter() {
  for (libdeflate_compressor* compressor : compressors_) libdeflate_free_compressor(compressor);
}

void PdfWriter::Put(std::string_view text) {
  TextWrite(output_, text);
  offset_ += text.size();
}

int PdfWriter::Reserve() {
  locations_.emplace_back();
  return int(locations_.size());
}

void PdfWriter::PutStream(int number, std::string_view dictionary, std::string_view compressed) {
  if (compressed.empty()) RuntimeError(kHeapFull, "libdeflate_zlib_compress");
  locations_[number - 1] = {offset_, 0, false};
  Put(std::to_string(number));
  Put(" 0 obj\n<<");
  Put(dictionary);
  Put(" /Filter /FlateDecode /Length ");
  Put(std::to_string(compressed.size()));
  Put(">>\nstream\n");
  Put(compressed);
  Put("\nendstream\nendobj\n");
}

void PdfWriter::WriteStream(int number, std::string_view dictionary, std::string_view data) {
  Compress(compressors_.front(), data, compressed_);
  PutStream(number, dictionary, compressed_);
}

void PdfWriter::WritePageContent(int number, std::string data) {
  contents_.push_back({number, std::move(data), {}});
  if (contents_.size() == kContentBatch) WritePageContents();
}

void PdfWriter::WritePageContents() {
  const size_t threads = compressors_.size();
  const auto compressShare = [this, threads](size_t first) {
    for (size_t i = first; i < contents_.size(); i += threads) {
      Compress(compressors_[first], contents_[i].Data, contents_[i].Compressed);
    }
  };
  // The threads take no signal: the program's handlers run where they
  // always do. A thread that cannot be started leaves its share to this one.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::vector<std::thread> workers;
  std::vector<size_t> left;
  for (size_t first = 1; first < threads; ++first) {
    try {
      workers.emplace_back(compressShare, first);
    } catch (const std::system_error&) {
      left.push_back(first);
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  compressShare(0);
  for (const size_t first : left) compressShare(first);
  for (std::thread& worker : workers) worker.join();
  for (const Content& content : contents_) PutStream(content.Number, "", content.Compressed);
  contents_.clear();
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
  Compress(compressors_.front(), streamIndex_ + streamBodies_, compressed_);
  PutStream(streamNumber_,
            "/Type /ObjStm /N " + std::to_string(streamCount_) + " /First " +
                std::to_string(streamIndex_.size()),
            compressed_);
  streamNumber_ = 0;
  streamIndex_.clear();
  streamBodies_.clear();
  streamCount_ = 0;
}

void PdfWriter::Finish(int root, int info) {
  WritePageContents();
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
  Compress(compressors_.front(), entries, compressed_);
  PutStream(number,
            "/Type /XRef /Size " + std::to_string(locations_.size() + 1) + " /W [1 5 2] /Root " +
                std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R",
            compressed_);
  Put("startxref\n");
  Put(std::to_string(start));
  Put("\n%%EOF\n");
}

std::string Utf16Hex(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const auto unit = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return out;
}

std::string PdfTextString(std::string_view text) {
  std::string out = "<FEFF";
  for (size_t pos = 0; pos < text.size();) out += Utf16Hex(NextCodePoint(text, pos));
  out += '>';
  return out;
}
