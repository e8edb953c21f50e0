// Scanning bytes sixteen at a time: one chunk is compared with up to three
// byte values at once (the compiler's vector extension), so that the rare
// bytes a scan looks for are found without a test per byte.
#ifndef STRUTIL_BYTE_CHUNK_H_
#define STRUTIL_BYTE_CHUNK_H_

#include <bit>
#include <cstdint>
#include <cstring>

constexpr int kChunkSize = 16;

// Which of the bytes of one chunk were found: 0xFF at each, else 0, in two
// halves of eight bytes in memory order.
struct ChunkMarks {
  uint64_t Halves[2];

  bool Any() const { return (Halves[0] | Halves[1]) != 0; }
  bool At(int i) const { return reinterpret_cast<const unsigned char*>(Halves)[i] != 0; }
  void Clear(int i) { reinterpret_cast<unsigned char*>(Halves)[i] = 0; }
  // The position (0-15) of the first byte found; only when Any().
  int First() const {
    const int half = Halves[0] != 0 ? 0 : 1;
    const uint64_t marks = Halves[half];
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(marks)
                                                                : std::countl_zero(marks);
    return half * 8 + bits / 8;
  }
};

// Marks the bytes of the chunk at bytes (sixteen readable bytes) that equal
// a, b or c.
inline ChunkMarks MarkBytes(const void* bytes, unsigned char a, unsigned char b, unsigned char c) {
  using Chunk = unsigned char __attribute__((vector_size(kChunkSize)));
  Chunk chunk, wantA, wantB, wantC;
  std::memcpy(&chunk, bytes, kChunkSize);
  std::memset(&wantA, a, kChunkSize);
  std::memset(&wantB, b, kChunkSize);
  std::memset(&wantC, c, kChunkSize);
  const auto found = (chunk == wantA) | (chunk == wantB) | (chunk == wantC);
  ChunkMarks marks;
  std::memcpy(marks.Halves, &found, kChunkSize);
  return marks;
}

#endif  // STRUTIL_BYTE_CHUNK_H_
