// Header lookup in message files: the first 6144 bytes of a file are read
// once into HeaderCache, the lines of its header block are indexed by their
// first byte, and lookups are answered from there.
//
// The file is seen as raw bytes: a line ends at LF, at CR LF or at a CR not
// followed by LF, so CR LF, bare LF and bare CR files read alike; other CRs
// are dropped. The header block ends at the first line end followed by
// another line end at once or after exactly one byte.
#ifndef PRINTER_HEADER_CACHE_H_
#define PRINTER_HEADER_CACHE_H_

#include <cstdint>

#include "platform/text_file.h"
#include "strutil/short_str.h"

constexpr int kHeadBufferSize = 6144;
constexpr int kLineIndexSize = 256;

// The start of one indexed line. An empty entry has Key 0 and Start -1.
struct IndexEntry {
  uint8_t Key;    // first byte of the line, a-z turned to A-Z
  int16_t Start;  // 1-based position of that byte in HeadBuffer
};

struct HeaderCacheRecord {
  ShortStr<> CachedName;  // file whose bytes HeadBuffer holds; empty: none
  // Positions 1..6144 are HeadBuffer[0..6143]; past BytesRead the bytes are
  // left over from an earlier file.
  uint8_t HeadBuffer[kHeadBufferSize];
  IndexEntry LineIndex[kLineIndexSize];  // header block lines, file order
  int16_t BytesRead;
};

extern HeaderCacheRecord HeaderCache;

// The value of header headerName (with its colon, any case) in fileName:
// the rest of its first indexed line, trimmed, with continuation lines
// (starting with a blank or tab) joined on by single blanks. For
// "References:" the value's first word is dropped before joining a line when
// both together pass 200 characters. Empty when no indexed line carries the
// header; "(could not read file)" when the file cannot be opened. Repeated
// lookups for the cached name do not read the file again.
ShortStr<> GetHeader(ShortStr<> fileName, ShortStr<> headerName);

// The next line of HeadBuffer after readPos consumed positions, without its
// line end, at most 255 characters kept. Leaves readPos on the byte that
// ended the line (the LF of a CR LF pair) or at BytesRead.
ShortStr<> ReadBufferLine(int16_t& readPos);

// Fills the cache from message, the open file fileName, without taking
// the bytes from its reads that follow.
void CacheHeaderBlock(ShortStr<> fileName, TextFile& message);

// Forgets the cached file, so the next lookup reads its file.
void ResetHeaderCache();

#endif  // PRINTER_HEADER_CACHE_H_
