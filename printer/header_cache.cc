#include "printer/header_cache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/raw_file.h"
#include "strutil/byte_chunk.h"
#include "strutil/string_routines.h"

HeaderCacheRecord HeaderCache;

namespace {

constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kReadDenyNone = 64;
constexpr int kReferencesJoinLimit = 200;

uint8_t BufferByte(int position) { return HeaderCache.HeadBuffer[position - 1]; }

// The index key of the line that starts at position: its first byte in upper case.
uint8_t LineKey(int position) { return uint8_t(UpperChar(char(BufferByte(position)))); }

// Whether the byte at position ends a line: an LF, or a CR not followed by an
// LF. A CR in the last position cannot be told from the start of a CR LF
// pair, and is no line end there.
bool EndsLineAt(int position) {
  const uint8_t c = BufferByte(position);
  if (c == kLineFeed) return true;
  return c == kCarriageReturn && position < kHeadBufferSize &&
         BufferByte(position + 1) != kLineFeed;
}

// The first position from `from` to `last` whose byte is a CR or an LF, or
// last + 1: sixteen bytes at a time where the buffer holds them.
int NextCrOrLf(int from, int last) {
  int position = from;
  while (position <= last) {
    if (position - 1 + kChunkSize <= kHeadBufferSize) {
      const ChunkMarks marks =
          MarkBytes(HeaderCache.HeadBuffer + position - 1, kLineFeed, kCarriageReturn, kLineFeed);
      if (marks.Any()) return std::min(position + marks.First(), last + 1);
      position += kChunkSize;
    } else {
      const uint8_t c = BufferByte(position);
      if (c == kLineFeed || c == kCarriageReturn) return position;
      ++position;
    }
  }
  return last + 1;
}

// Reads the first bytes of fileName into the cache; false when the file
// cannot be opened, which leaves the cache holding no file.
bool FillHeadBuffer(const ShortStr<>& fileName) {
  const uint8_t savedMode = FileMode();
  SetFileMode(kReadDenyNone);
  RawFile file;
  const bool opened = RawReset(file, fileName) == 0;
  if (opened) {
    HeaderCache.BytesRead = RawBlockRead(file, HeaderCache.HeadBuffer, kHeadBufferSize);
    HeaderCache.CachedName = fileName;
    RawClose(file);
  } else {
    std::memset(HeaderCache.HeadBuffer, ' ', kHeadBufferSize);
    HeaderCache.CachedName.clear();
  }
  SetFileMode(savedMode);
  return opened;
}

// The lines of the header block, into LineIndex[0, count); returns count.
// The scan covers the whole buffer; entries past BytesRead read as empty
// lines and never match.
int IndexHeaderLines() {
  // The block ends at the first empty line: a message that begins with one
  // has no headers.
  if (HeaderCache.BytesRead > 0 &&
      (BufferByte(1) == kLineFeed || BufferByte(1) == kCarriageReturn)) {
    return 0;
  }
  HeaderCache.LineIndex[0] = {LineKey(1), 1};
  int count = 1;
  constexpr int kLastScanned = kHeadBufferSize - 2;
  // Only a CR or an LF can end a line.
  for (int p = NextCrOrLf(1, kLastScanned); p <= kLastScanned && count < kLineIndexSize;
       p = NextCrOrLf(p + 1, kLastScanned)) {
    if (!EndsLineAt(p)) continue;
    if (EndsLineAt(p + 1) || EndsLineAt(p + 2)) break;
    HeaderCache.LineIndex[count++] = {LineKey(p + 1), static_cast<int16_t>(p + 1)};
  }
  return count;
}

// Indexes the lines of the header block and empties the entries after
// them. The entries after the last index's lines are empty already, so
// emptying stops at the first empty one (the first index, over the zeroed
// record, empties them all).
void RebuildLineIndex() {
  for (int i = IndexHeaderLines(); i < kLineIndexSize && HeaderCache.LineIndex[i].Start != -1;
       ++i) {
    HeaderCache.LineIndex[i] = {0, -1};
  }
}

// Whether text, in upper case, begins with prefix.
bool StartsWithInUpperCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (UpperChar(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Whether the bytes read from the 1-based position start on, in upper case,
// begin with wanted: a line that does not begin so in the buffer cannot
// carry it (its bytes up to its end stand there as they are), which most
// lines with the wanted first letter tell without being read.
bool MayStartWith(int start, const ShortStr<>& wanted) {
  const std::string_view bytes(reinterpret_cast<const char*>(HeaderCache.HeadBuffer) + start - 1,
                               std::max(HeaderCache.BytesRead - (start - 1), 0));
  return StartsWithInUpperCase(bytes, wanted.view());
}

// The value of the header that starts at entry, or false when the line there
// does not carry the wanted header.
bool ReadHeaderAt(const IndexEntry& entry, const ShortStr<>& wanted, ShortStr<>& value) {
  if (!MayStartWith(entry.Start, wanted)) return false;
  int16_t readPos = entry.Start - 1;
  ShortStr<> line = ReadBufferLine(readPos);
  const int nameLength = wanted.size();
  const size_t blanks = std::min(line.view().find_first_not_of(" \t"), size_t(line.size()));
  if (!StartsWithInUpperCase(line.view().substr(blanks), wanted.view())) return false;

  const ShortStr<> trimmed = TrimRight(line);
  value = TrimLeft(trimmed.view().substr(std::min(nameLength, trimmed.size())));
  if (readPos >= HeaderCache.BytesRead) return true;

  const bool isReferences = wanted == "REFERENCES:";
  for (;;) {
    line = ReadBufferLine(readPos);
    if (line.empty() || (line[0] != ' ' && line[0] != '\t')) break;
    line = TrimLeft(line);
    if (isReferences && line.size() + value.size() > kReferencesJoinLimit) {
      SplitFirstWord(value);
    }
    value.Append(' ');
    value.Append(line.view());
  }
  return true;
}

}  // namespace

ShortStr<> ReadBufferLine(int16_t& readPos) {
  ShortStr<> line;
  while (readPos < HeaderCache.BytesRead) {
    // The bytes up to the next CR or LF go in as one run.
    const int stop = NextCrOrLf(readPos + 1, HeaderCache.BytesRead);
    line.Append(std::string_view(reinterpret_cast<const char*>(HeaderCache.HeadBuffer) + readPos,
                                 stop - 1 - readPos));
    readPos = int16_t(std::min<int>(stop, HeaderCache.BytesRead));
    // A CR that ends no line (before an LF, or in the last position) is dropped.
    if (stop <= HeaderCache.BytesRead && EndsLineAt(stop)) break;
  }
  return line;
}

void CacheHeaderBlock(ShortStr<> fileName, TextFile& message) {
  HeaderCache.BytesRead = TextPeekBytes(message, HeaderCache.HeadBuffer, kHeadBufferSize);
  HeaderCache.CachedName = fileName;
  RebuildLineIndex();
}

ShortStr<> GetHeader(ShortStr<> fileName, ShortStr<> headerName) {
  ShortStr<> value;
  const ShortStr<> wanted = UpperCase(headerName);
  if (fileName != HeaderCache.CachedName) {
    const bool opened = FillHeadBuffer(fileName);
    RebuildLineIndex();
    if (!opened) return "(could not read file)";
  }
  if (wanted.empty()) return value;
  for (const IndexEntry& entry : HeaderCache.LineIndex) {
    // Unused entries (Start -1) follow the used ones; a name starting with
    // byte 0 would match their Key.
    if (entry.Start < 1) break;
    if (entry.Key == static_cast<uint8_t>(wanted[0]) && ReadHeaderAt(entry, wanted, value)) break;
  }
  return value;
}

void ResetHeaderCache() { HeaderCache.CachedName.clear(); }
