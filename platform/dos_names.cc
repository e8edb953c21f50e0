#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <numeric>

#include "platform/internal/process.h"
#include "platform/page_array.h"
#include "platform/parallel_work.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

namespace {

// Looked up per character of every name of a directory, so a table.
constexpr std::array<bool, 256> kDosChars = [] {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c - 'A' + 'a'] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (unsigned char c : std::string_view("!#$%&'()-@^_`{}~")) table[c] = true;
  return table;
}();

bool IsDosChar(char c) { return kDosChars[static_cast<unsigned char>(c)]; }

// A key of up to 16 bytes for the tables below.
struct NameKey {
  uint64_t Low = 0, High = 0;

  NameKey() = default;
  explicit NameKey(const DosForm& form) { std::memcpy(this, form.Chars, sizeof form.Chars); }
  friend bool operator==(const NameKey&, const NameKey&) = default;
};
static_assert(sizeof(NameKey) == 16);

// An open-addressing hash table from NameKey to a small value, for the tables
// of one naming: no allocation per entry.
template <typename Mapped>
class KeyTable {
 public:
  // The value for key, inserted as initial when the key is new. The
  // reference holds until the next insertion.
  Mapped& Emplace(const NameKey& key, Mapped initial) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Slot& slot = slots_[PlaceFor(key)];
    if (!slot.Used) {
      slot = {key, initial, true};
      ++used_;
    }
    return slot.Value;
  }

  // Calls use(key, value) for every key in the table.
  template <typename Use>
  void ForEach(const Use& use) const {
    for (const Slot& slot : slots_) {
      if (slot.Used) use(slot.Key, slot.Value);
    }
  }

  bool empty() const { return used_ == 0; }

  // The value for key, or nullptr.
  const Mapped* Find(const NameKey& key) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[PlaceFor(key)];
    return slot.Used ? &slot.Value : nullptr;
  }

 private:
  struct Slot {
    NameKey Key;
    Mapped Value;
    bool Used;
  };

  // The slot that holds key, or the free one where it goes.
  size_t PlaceFor(const NameKey& key) const {
    size_t mask = slots_.size() - 1;
    uint64_t mixed = (key.Low * 0x9E3779B97F4A7C15ull) ^ (key.High * 0xC2B2AE3D27D4EB4Full);
    for (size_t i = (mixed ^ (mixed >> 29)) & mask;; i = (i + 1) & mask) {
      if (!slots_[i].Used || slots_[i].Key == key) return i;
    }
  }

  void Grow() {
    std::vector<Slot> old(std::max<size_t>(16, slots_.size() * 2));
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.Used) slots_[PlaceFor(slot.Key)] = slot;
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// Makes the aliases of one directory. Each alias is PREFIX~N.EXT; the last
// '~' and the digits after it tell which prefix, digit count and extension
// it was made from, so aliases from different (prefix, digits, extension)
// keys never collide, and each key keeps a counter of its next N. That
// keeps the work per alias constant even when thousands of names share a
// prefix.
class AliasMaker {
 public:
  // taken: the upper-case forms of every 8.3-shaped host name of the
  // directory, which no alias may equal.
  explicit AliasMaker(const KeyTable<uint32_t>& taken) : taken_(taken) {}

  // Writes what an alias of hostName is made from to parts: its base,
  // cleaned, in bytes 0-5 and its extension in bytes 8-10, as in a form,
  // NUL-filled. (Written in place, as it is for most names of a large
  // directory.)
  static void PartsOf(std::string_view hostName, DosForm& parts) {
    while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
    size_t dot = hostName.rfind('.');
    std::memset(parts.Chars, '\0', sizeof parts.Chars);
    Cleaned(hostName.substr(0, dot), parts.Chars, 6);
    if (dot != std::string_view::npos) Cleaned(hostName.substr(dot + 1), parts.Chars + 8, 3);
  }

  // The numbers an alias takes with digits digits: from 10^(digits-1) to
  // below 10^digits.
  static uint32_t LowestNumber(uint32_t digits) { return kPowersOfTen[digits - 1]; }
  static uint32_t HighestNumber(uint32_t digits) { return kPowersOfTen[digits] - 1; }

  // The counter of the aliases made from parts with digits digits (1 to 7):
  // their prefix, the digit count and the extension. Aliases of other parts
  // share it where their prefix is the same.
  static NameKey CounterKey(const NameKey& parts, uint32_t digits) {
    const char* base = reinterpret_cast<const char*>(&parts);
    size_t baseLength = 0;
    while (baseLength < 6 && base[baseLength] != '\0') ++baseLength;
    NameKey counterKey = parts;
    char* counter = reinterpret_cast<char*>(&counterKey);
    std::fill(counter + std::min<size_t>(baseLength, 7 - digits), counter + 7, '\0');
    counter[7] = char('0' + digits);
    return counterKey;
  }

  // The number of the alias form made from parts with digits digits, or 0
  // when it is none of them.
  static uint32_t NumberOf(const NameKey& parts, uint32_t digits, const char* form) {
    const char* base = reinterpret_cast<const char*>(&parts);
    size_t baseLength = 0, extLength = 0;
    while (baseLength < 6 && base[baseLength] != '\0') ++baseLength;
    while (extLength < 3 && base[8 + extLength] != '\0') ++extLength;
    size_t prefixLength = std::min<size_t>(baseLength, 7 - digits);
    DosForm lowest;
    Spell(base, prefixLength, base + 8, extLength, digits, LowestNumber(digits), lowest);
    uint32_t number = 0;
    for (size_t i = 0; i < sizeof lowest.Chars; ++i) {
      bool digit = i > prefixLength && i <= prefixLength + digits;
      if (!digit && form[i] != lowest.Chars[i]) return 0;
      if (digit && (form[i] < '0' || form[i] > '9')) return 0;
      if (digit) number = number * 10 + uint32_t(form[i] - '0');
    }
    return number >= LowestNumber(digits) ? number : 0;
  }

  // Makes the next alias from parts take number next with digits digits
  // (8: none left), as it would after the aliases of the names before it
  // that share its counters: for numbering a directory's names in pieces.
  void StartAt(const NameKey& parts, uint32_t digits, uint32_t next) {
    firstLevel_.Emplace(parts, 1) = digits;
    if (digits <= 7) next_.Emplace(CounterKey(parts, digits), next) = next;
    lastLevel_ = nullptr;
    lastNext_ = nullptr;
  }

  // Writes the next alias made from parts to alias; the empty form only
  // when every alias of its kind is used. (Written in place, as it is made
  // for most names of a large directory.)
  void Make(const NameKey& parts, DosForm& alias) {
    const char* base = reinterpret_cast<const char*>(&parts);
    const char* ext = base + 8;
    size_t baseLength = 0, extLength = 0;
    while (baseLength < 6 && base[baseLength] != '\0') ++baseLength;
    while (extLength < 3 && ext[extLength] != '\0') ++extLength;
    // Names in byte order mostly come with the same parts as the one
    // before, whose table places are kept (until the next insertion).
    if (!(parts == lastParts_) || lastLevel_ == nullptr) {
      lastParts_ = parts;
      lastLevel_ = &firstLevel_.Emplace(parts, 1);
      lastNext_ = nullptr;
    }
    // Levels (digit counts) found used up for this base and extension stay
    // used up, as the counters only grow; later names start past them.
    uint32_t& digits = *lastLevel_;
    for (; digits <= 7; ++digits) {
      uint32_t high = kPowersOfTen[digits] - 1;
      size_t prefixLength = std::min<size_t>(baseLength, 7 - digits);
      if (lastNext_ == nullptr || lastNextDigits_ != digits) {
        lastNext_ = &next_.Emplace(CounterKey(parts, digits), LowestNumber(digits));
        lastNextDigits_ = digits;
      }
      uint32_t& next = *lastNext_;
      while (next <= high) {
        Spell(base, prefixLength, ext, extLength, digits, next++, alias);
        // (The key is read back from the alias only where a name may be
        // taken.)
        if (taken_.empty() || !taken_.Find(NameKey(alias))) return;
      }
    }
    alias = {};
  }

 private:
  // Writes part without blanks and dots, characters outside the DOS set as
  // '_', upper case, at most max characters; returns how many.
  static size_t Cleaned(std::string_view part, char* out, size_t max) {
    size_t length = 0;
    for (char c : part) {
      if (length == max) break;
      if (c == ' ' || c == '.') continue;
      out[length++] = IsDosChar(c) ? UpperChar(c) : '_';
    }
    return length;
  }

  // Writes the alias of number with digits digits: the prefix, '~', the
  // number, the extension.
  static void Spell(const char* base, size_t prefixLength, const char* ext, size_t extLength,
                    uint32_t digits, uint32_t number, DosForm& alias) {
    std::memset(alias.Chars, ' ', sizeof alias.Chars);
    std::memcpy(alias.Chars, base, prefixLength);
    alias.Chars[prefixLength] = '~';
    for (uint32_t n = number, i = digits; i > 0; --i, n /= 10) {
      alias.Chars[prefixLength + i] = char('0' + n % 10);
    }
    std::memcpy(alias.Chars + 8, ext, extLength);
  }

  static constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

  const KeyTable<uint32_t>& taken_;
  KeyTable<uint32_t> next_;        // by prefix, digits, extension
  KeyTable<uint32_t> firstLevel_;  // by base and extension
  NameKey lastParts_;
  uint32_t* lastLevel_ = nullptr;  // in firstLevel_, for lastParts_
  uint32_t* lastNext_ = nullptr;   // in next_, for lastParts_ at lastNextDigits_
  uint32_t lastNextDigits_ = 0;
};

// A name or pattern in the fixed form of a directory entry: 8 characters of
// name and 3 of extension, blanks filling each, upper case; a '*' in a
// pattern becomes '?' to the end of its part.
DosForm FixedForm(std::string_view text, bool isName) {
  DosForm form;
  std::memset(form.Chars, ' ', sizeof form.Chars);
  std::string_view base = text, ext;
  size_t dot = text.find('.');
  bool dotEntry = isName && (text == "." || text == "..");
  if (!dotEntry && dot != std::string_view::npos) {
    base = text.substr(0, dot);
    ext = text.substr(dot + 1);
  }
  auto fill = [&form](std::string_view part, size_t start, size_t width) {
    for (size_t i = 0; i < width && i < part.size(); ++i) {
      if (part[i] == '*') {
        std::fill(form.Chars + start + i, form.Chars + start + width, '?');
        return;
      }
      form.Chars[start + i] = UpperChar(part[i]);
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return form;
}

// Names in the arena never straddle two chunks; a reference is the chunk's
// number and the offset in it. A chunk is a quarter megabyte: a directory
// of a hundred thousand names makes a dozen.
constexpr int kChunkBits = 18;
constexpr size_t kChunkBytes = size_t{1} << kChunkBits;
constexpr size_t kMaxChunks = size_t{1} << (32 - kChunkBits);
// Chunks are taken from the host in blocks of this many, so that giving
// back the names' memory as they are taken on several threads takes few
// calls into the host: each stops every thread of the process a moment.
constexpr size_t kChunksPerBlock = 16;
constexpr size_t kBlockBytes = kChunksPerBlock * kChunkBytes;
constexpr size_t kOwnPages = ~size_t{0};  // the block of a chunk with pages of its own
// A Read readies the names' pages this far ahead of the names.
constexpr size_t kReadiedAhead = 4 * kChunkBytes;

// Has the host take the pages of memory about to be written on another
// thread, without touching their bytes (so not racing that thread's
// writes). A host without it leaves them to the writes' own faults.
void ReadyPages(char* at, size_t bytes) { madvise(at, bytes, MADV_POPULATE_WRITE); }
// The names are taken on several threads (NameInAddedOrder) in pieces of
// a chunk, at most this many to a chunk.
constexpr size_t kChunkPieces = 4;

}  // namespace

// Taken for every entry a search reports: one copy into the text.
ShortStr<12> DosForm::Text() const {
  ShortStr<12> text;
  PutText(text);
  return text;
}

// The base ends at its first blank or NUL, the extension (when its first
// character is neither) at its first blank: found as the lowest marked byte
// of a word, where a byte is marked when it is zero, exact for the lowest.
void DosForm::PutText(ShortStr<12>& text) const {
  static_assert(std::endian::native == std::endian::little);
  constexpr uint64_t kOnes = 0x0101010101010101;
  auto zeroBytes = [](uint64_t word) { return (word - kOnes) & ~word & (kOnes * 0x80); };
  auto lowBytes = [](int count) {
    return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
  };
  uint64_t base;
  uint64_t ext = 0;
  std::memcpy(&base, Chars, 8);
  std::memcpy(&ext, Chars + 8, 3);
  int baseLength = std::countr_zero(zeroBytes(base) | zeroBytes(base ^ (kOnes * ' '))) / 8;
  // The text's first 8 bytes and its last 4.
  uint64_t first = base & lowBytes(baseLength);
  uint64_t rest = 0;
  int length = baseLength;
  if (Chars[8] != ' ' && Chars[8] != '\0') {
    // Byte 3 (past the extension) is marked too, and byte 0 is not looked at.
    uint64_t ends = (zeroBytes(ext ^ (kOnes * ' ')) | 0x80000000) & ~uint64_t{0xFF};
    int extLength = std::countr_zero(ends) / 8;
    uint64_t dotExt = '.' | (ext & lowBytes(extLength)) << 8;
    if (baseLength < 8) first |= dotExt << (8 * baseLength);
    if (baseLength > 0) rest = dotExt >> (64 - 8 * baseLength);
    length += 1 + extLength;
  }
  char whole[12];
  std::memcpy(whole, &first, 8);
  std::memcpy(whole + 8, &rest, 4);
  text.AssignWhole(whole, length);
}

// Stops at the length or the first character that rules the shape out.
bool FormOfName(std::string_view name, DosForm& form) {
  if (name.size() > 12) return false;
  std::memset(form.Chars, ' ', sizeof form.Chars);
  size_t baseLength = 0, extLength = 0;
  bool dot = false;
  for (char c : name) {
    if (c == '.' && !dot) {
      if (baseLength == 0) return false;
      dot = true;
    } else if (!IsDosChar(c) || (dot ? extLength == 3 : baseLength == 8)) {
      return false;
    } else if (dot) {
      form.Chars[8 + extLength++] = UpperChar(c);
    } else {
      form.Chars[baseLength++] = UpperChar(c);
    }
  }
  return baseLength > 0 && (!dot || extLength > 0);
}

// Chunks come straight from the host and go straight back to it, so that a
// large directory's names cost no memory once the naming is gone.
struct DirectoryNames::Arena {
  // Where a piece of a chunk's names starts.
  struct Cut {
    uint32_t Offset;  // of its first name
    uint32_t Added;   // the place of that name in the order added
  };
  struct Chunk {
    char* Bytes;
    size_t Size;
    size_t End;    // of the names in it
    size_t First;  // the place of its first name in the order added
    size_t Block;  // in Blocks, or kOwnPages
    // The pieces its names are taken in: from the first name at or after
    // each kChunkPieces-th of its bytes.
    std::array<Cut, kChunkPieces> Cuts;
    size_t Pieces;
  };
  struct Block {
    char* Bytes;    // nullptr once given back
    size_t Chunks;  // carved out of it
  };
  std::vector<Chunk> Chunks;
  std::vector<Block> Blocks;
  size_t Used = kChunkBytes;  // in the last chunk
  size_t Carving = 0;         // the block chunks are carved from
  // The blocks' bytes, from the first block's start on, whose pages were
  // readied ahead of the names (NextToReady).
  size_t Readied = 0;

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (const Chunk& chunk : Chunks) {
      if (chunk.Block == kOwnPages && chunk.Bytes != nullptr) FreePages(chunk.Bytes, chunk.Size);
    }
    for (const Block& block : Blocks) {
      if (block.Bytes != nullptr) FreePages(block.Bytes, kBlockBytes);
    }
  }

  // Adds the added-th name.
  uint32_t Add(std::string_view name, size_t added) {
    size_t bytes = name.size() + 1;
    if (Used + bytes > kChunkBytes) {
      if (Chunks.size() == kMaxChunks) RuntimeError(kHeapFull, "directory names");
      // Pages are taken from the host only as names are written to them. A
      // name longer than a chunk gets pages of its own.
      if (bytes > kChunkBytes) {
        Chunks.push_back({static_cast<char*>(MapPages(bytes)), bytes, 0, added, kOwnPages, {}, 0});
      } else {
        if (Blocks.empty()) {
          MapBlock();
        } else if (Blocks[Carving].Chunks == kChunksPerBlock && ++Carving == Blocks.size()) {
          MapBlock();
        }
        Block& block = Blocks[Carving];
        Chunks.push_back(
            {block.Bytes + block.Chunks++ * kChunkBytes, kChunkBytes, 0, added, Carving, {}, 0});
      }
      Used = 0;
    }
    Chunk& chunk = Chunks.back();
    if (chunk.Pieces < kChunkPieces && Used >= chunk.Pieces * (kChunkBytes / kChunkPieces)) {
      chunk.Cuts[chunk.Pieces++] = {uint32_t(Used), uint32_t(added)};
    }
    char* at = chunk.Bytes + Used;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    uint32_t ref = uint32_t((Chunks.size() - 1) << kChunkBits | Used);
    Used += bytes;
    chunk.End = Used;
    return ref;
  }

  const char* At(uint32_t ref) const {
    return Chunks[ref >> kChunkBits].Bytes + (ref & (kChunkBytes - 1));
  }

  // The next chunk's room past the chunks carved so far whose pages are to
  // be readied (ReadyPages) on another thread than the one adding names,
  // which then need not wait for the host to take them as it writes;
  // nothing where kReadiedAhead bytes are ready past them.
  std::pair<char*, size_t> NextToReady() {
    size_t carved = CarvedBytes();
    Readied = std::max(Readied, carved);
    if (Readied >= carved + kReadiedAhead) return {nullptr, 0};
    if (Readied / kBlockBytes == Blocks.size()) MapBlock();
    char* at = Blocks[Readied / kBlockBytes].Bytes + Readied % kBlockBytes;
    Readied += kChunkBytes;
    return {at, kChunkBytes};
  }

  // Gives back the pages readied past the names added, once no thread
  // readies any more.
  void ReleaseReadied() {
    if (Readied == 0) return;
    size_t carved = CarvedBytes();
    // The last chunk carved: past its names.
    const Block& block = Blocks[Carving];
    for (const Chunk& chunk : Chunks) {
      if (chunk.Bytes != block.Bytes + (block.Chunks - 1) * kChunkBytes) continue;
      size_t page = PageBytes();
      char* end = chunk.Bytes + (chunk.End + page - 1) / page * page;
      if (end < chunk.Bytes + kChunkBytes) ClearPages(end, chunk.Bytes + kChunkBytes);
    }
    for (size_t at = carved; at < Readied; at += kChunkBytes) {
      char* chunk = Blocks[at / kBlockBytes].Bytes + at % kBlockBytes;
      ClearPages(chunk, chunk + kChunkBytes);
    }
    Readied = 0;
  }

  // The bytes of the chunks carved from the blocks so far, from the first
  // block's start on.
  size_t CarvedBytes() const {
    return Blocks.empty() ? 0 : Carving * kBlockBytes + Blocks[Carving].Chunks * kChunkBytes;
  }

  void MapBlock() { Blocks.push_back({static_cast<char*>(MapPages(kBlockBytes)), 0}); }

  // The ref of the name added after the one at ref.
  uint32_t Next(uint32_t ref) const {
    size_t chunk = ref >> kChunkBits;
    size_t end = (ref & (kChunkBytes - 1)) + std::strlen(At(ref)) + 1;
    if (end == Chunks[chunk].End) return uint32_t((chunk + 1) << kChunkBits);
    return uint32_t(chunk << kChunkBits | end);
  }
};

namespace {

bool NameBefore(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

// A large sort is split by name ranges into buckets of about this many
// names, sorted side by side; the ranges come from a sample of the names.
constexpr size_t kSortBucket = 4096;
constexpr size_t kMaxSortBuckets = 256;  // a bucket's number fits a byte
constexpr size_t kSamplePerBucket = 16;
// Ranges are first chosen from the first batch read (in the hash order of
// most large directories' file systems, a fair sample), by this many names
// of it each.
constexpr size_t kBatchSamplePerRange = 16;

size_t SharedPrefix(const char* a, const char* b) {
  size_t shared = 0;
  while (a[shared] != '\0' && a[shared] == b[shared]) ++shared;
  return shared;
}

// Splitters for kMaxSortBuckets ranges from a sample of batch.
// Also the bytes that all the names of each range share: those its
// splitters share (none for the first and last range, open on one side).
void ChooseSplitters(const std::vector<const char*>& batch, std::vector<const char*>& splitters,
                     std::vector<uint32_t>& depths) {
  std::vector<const char*> sample;
  size_t step = batch.size() / (kMaxSortBuckets * kBatchSamplePerRange);
  for (size_t k = 0; k < batch.size(); k += step) sample.push_back(batch[k]);
  std::sort(sample.begin(), sample.end(), NameBefore);
  for (size_t b = 1; b < kMaxSortBuckets; ++b) {
    splitters.push_back(sample[b * sample.size() / kMaxSortBuckets]);
  }
  depths.assign(kMaxSortBuckets, 0);
  for (size_t r = 1; r + 1 < kMaxSortBuckets; ++r) {
    depths[r] = uint32_t(SharedPrefix(splitters[r - 1], splitters[r]));
  }
}

// A Read with batches keeps the ref of every this many names.
constexpr size_t kRefStep = 16;

// The ranges a large directory's names are put in as they are read.
constexpr size_t kRanges = kMaxSortBuckets;
// A name's key in its batch, which orders the names of a range: in the
// top byte, how far the name goes along the splitter it shares the more
// with, past what the range's splitters share (up to kFurthest), and
// which; then its next bytes; then its place in the batch in the low bits.
// A name that goes further along the range's lower splitter comes before
// one that goes less far, or goes along the upper one, and one that goes
// further along the upper one after; names that go as far along the same
// splitter share their beginnings up to there, and come in the order of
// their bytes from there on.
constexpr int kPlaceBits = 12;
static_assert(DirectoryNames::kReadBatch == size_t{1} << kPlaceBits);
constexpr uint64_t kPlaceMask = (uint64_t{1} << kPlaceBits) - 1;
constexpr size_t kFurthest = 127;
// The bytes of a name that a key holds whole.
constexpr size_t kWholeKeyBytes = (64 - 8 - kPlaceBits) / 8;

// The looked batches are kept in blocks of this many.
constexpr size_t kLookedBlock = 64;

// Eight bytes of a name from rest on, big-endian so that keys compare as
// the bytes do; a name's end is a zero byte, which sorts a shorter name
// first.
uint64_t KeyOf(const char* rest) {
  uint64_t key = 0;
  for (int b = 0; b < 8 && rest[b] != '\0'; ++b) key |= uint64_t(uint8_t(rest[b])) << (56 - 8 * b);
  return key;
}

}  // namespace

// A batch's names as they are looked at, in the order read: filled on
// several threads, then put in their ranges (a LookedBatch) by the thread
// that looks at the last.
struct DirectoryNames::BatchLook {
  struct Keys {
    uint64_t Key[kReadBatch];
    uint8_t Range[kReadBatch];
  };
  BatchLook(size_t size, LookedBatch* looked, Keys* pending, std::pair<char*, size_t> toReady)
      : Size(size), Looked(looked), Pending(pending), ToReady(toReady) {}

  const size_t Size;
  LookedBatch* const Looked;
  Keys* const Pending;  // until the batch is put in its ranges
  // Room of the names' memory whose pages the batch's first look readies.
  const std::pair<char*, size_t> ToReady;
  std::atomic<size_t> Done{0};  // names looked at
};

// The room for the batches being looked at, a few at a time: taken from
// the host, not from the heap, which would keep it after, in regions of a
// few batches' (each given back with a host call that stops every thread).
class DirectoryNames::PendingKeys {
 public:
  PendingKeys() = default;
  ~PendingKeys() {
    for (BatchLook::Keys* region : regions_) FreePages(region, kRegionBytes);
  }
  PendingKeys(const PendingKeys&) = delete;
  PendingKeys& operator=(const PendingKeys&) = delete;

  BatchLook::Keys* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
      regions_.push_back(static_cast<BatchLook::Keys*>(MapPages(kRegionBytes)));
      for (size_t k = kRegionKeys; k > 0; --k) free_.push_back(regions_.back() + k - 1);
    }
    BatchLook::Keys* keys = free_.back();
    free_.pop_back();
    return keys;
  }
  void Give(BatchLook::Keys* keys) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(keys);
  }

 private:
  static constexpr size_t kRegionKeys = 16;
  static constexpr size_t kRegionBytes = kRegionKeys * sizeof(BatchLook::Keys);

  std::mutex mutex_;
  std::vector<BatchLook::Keys*> regions_, free_;
};

// A batch's keys range by range.
struct DirectoryNames::LookedBatch {
  uint64_t Keys[kReadBatch];
  uint16_t RangeStart[kRanges + 1];
};

DirectoryNames::DirectoryNames() : arena_(std::make_unique<Arena>()) {}
DirectoryNames::~DirectoryNames() { FreeLooks(); }

bool DirectoryNames::Read(int dirFd, const BatchRoutine& onBatch) {
  // Larger reads than readdir's take fewer calls into the host; the buffer
  // is left unfilled, as a small directory uses little of it.
  constexpr size_t kReadBytes = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[kReadBytes]);
  std::vector<const char*> batch;
  // A looked batch's place among the looked ones, for the batch handed on.
  // (The last batch, with no names after it, readies no pages.)
  auto look = [this](size_t size) -> BatchLook* {
    if (splitters_.empty()) return nullptr;
    if (!pending_) pending_ = std::make_unique<PendingKeys>();
    size_t at = looks_.size() % kLookedBlock;
    if (at == 0)
      lookedBlocks_.push_back(
          static_cast<LookedBatch*>(MapPages(kLookedBlock * sizeof(LookedBatch))));
    std::pair<char*, size_t> toReady{nullptr, 0};
    if (size == kReadBatch) toReady = arena_->NextToReady();
    looks_.push_back(
        std::make_unique<BatchLook>(size, lookedBlocks_.back() + at, pending_->Take(), toReady));
    return looks_.back().get();
  };
  for (;;) {
    ssize_t bytes = getdents64(dirFd, buffer.get(), kReadBytes);
    if (bytes < 0) {
      EndIfOutOfMemory(errno);
      return false;
    }
    if (bytes == 0) break;
    for (ssize_t pos = 0; pos < bytes;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(buffer.get() + pos);
      pos += entry->d_reclen;
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (!onBatch) {
        Add(name);
        continue;
      }
      // The refs are found again where needed (KeepRefs).
      uint32_t ref = arena_->Add(name, count_);
      if (count_++ % kRefStep == 0) refSteps_.push_back(ref);
      batch.push_back(arena_->At(ref));
      if (batch.size() == kReadBatch) {
        if (splitters_.empty()) ChooseSplitters(batch, splitters_, rangeDepths_);
        onBatch(std::move(batch), look(kReadBatch));
        batch = {};
        batch.reserve(kReadBatch);
      }
    }
  }
  if (!batch.empty()) {
    size_t size = batch.size();
    onBatch(std::move(batch), look(size));
  }
  return true;
}

void DirectoryNames::LookAtBatch(BatchLook* look, const std::vector<const char*>& names,
                                 size_t begin, size_t end) const {
  BatchLook::Keys& pending = *look->Pending;
  // With the batch's first names, so that the thread that readies the
  // pages takes fewer of the batch's names (not more time at the end).
  if (begin == 0 && look->ToReady.first != nullptr) {
    ReadyPages(look->ToReady.first, look->ToReady.second);
  }
  for (size_t i = begin; i < end; ++i) {
    const char* name = names[i];
    // A name's range is the number of splitters not after it.
    size_t range = std::upper_bound(splitters_.begin(), splitters_.end(), name, NameBefore) -
                   splitters_.begin();
    pending.Range[i] = uint8_t(range);
    size_t depth = rangeDepths_[range];
    size_t lower = 0, upper = 0;
    if (range > 0) lower = SharedPrefix(splitters_[range - 1] + depth, name + depth);
    if (range + 1 < kRanges) upper = SharedPrefix(splitters_[range] + depth, name + depth);
    // (The first range has no lower splitter, the last no upper one.)
    bool alongLower = range + 1 == kRanges || (range > 0 && lower >= upper);
    size_t along = std::min(alongLower ? lower : upper, kFurthest);
    uint64_t side = alongLower ? kFurthest - along : kFurthest + 1 + along;
    pending.Key[i] = side << 56 | KeyOf(name + depth + along) >> 8;
  }
  if (look->Done.fetch_add(end - begin) + (end - begin) < look->Size) return;
  // The last of the batch's names: each range's keys in the order read.
  LookedBatch& looked = *look->Looked;
  std::array<uint16_t, kRanges> places{};
  for (size_t i = 0; i < look->Size; ++i) ++places[pending.Range[i]];
  uint16_t placed = 0;
  for (size_t r = 0; r < kRanges; ++r) {
    looked.RangeStart[r] = placed;
    placed = uint16_t(placed + places[r]);
    places[r] = looked.RangeStart[r];
  }
  looked.RangeStart[kRanges] = placed;
  for (size_t i = 0; i < look->Size; ++i) {
    looked.Keys[places[pending.Range[i]]++] = (pending.Key[i] & ~kPlaceMask) | i;
  }
  pending_->Give(look->Pending);
}

void DirectoryNames::FreeLooks() {
  for (LookedBatch* block : lookedBlocks_) FreePages(block, kLookedBlock * sizeof(LookedBatch));
  lookedBlocks_.clear();
  looks_.clear();
  pending_.reset();
}

void DirectoryNames::KeepRefs() {
  if (refs_.size() == count_) return;
  Refs refs(count_);
  const Arena& arena = *arena_;
  InPieces(arena.Chunks.size(), 1, [&](size_t c, size_t) {
    const Arena::Chunk& chunk = arena.Chunks[c];
    size_t added = chunk.First;
    for (size_t at = 0; at < chunk.End; ++added) {
      refs[added] = uint32_t(c << kChunkBits | at);
      at += std::strlen(chunk.Bytes + at) + 1;
    }
  });
  refs_.swap(refs);
}

void DirectoryNames::Add(std::string_view hostName) {
  std::string_view name = hostName.substr(0, std::min(hostName.find('\0'), hostName.size()));
  KeepRefs();
  refs_.push_back(arena_->Add(name, count_++));
}

size_t DirectoryNames::size() const { return count_; }

const char* DirectoryNames::HostNameAt(size_t i) const { return arena_->At(refs_[i]); }

size_t DirectoryNames::Find(std::string_view hostName) const {
  auto at = std::lower_bound(refs_.begin(), refs_.end(), hostName,
                             [this](uint32_t ref, std::string_view name) {
                               return std::string_view(arena_->At(ref)) < name;
                             });
  return at != refs_.end() && arena_->At(*at) == hostName ? at - refs_.begin() : size();
}

namespace {

// A name's place in the sort: eight of its bytes, big-endian so that keys
// compare as the bytes do, where the name is in the arena, and its place in
// the order the names were added.
struct Keyed {
  uint64_t Key;
  uint32_t Ref;
  uint32_t Added;
};

// Runs of at least this many are sorted by their keys' bytes (a radix
// sort) rather than by comparing keys.
constexpr size_t kRadixRun = 256;

// Sorts run by Key, the lowest byte first, each byte's step a count and a
// move of every entry into scratch (count entries) and back, passing over
// the bytes that every key shares: for a large run, fewer steps than a
// sort that compares, and no guessing.
void SortByKey(Keyed* run, size_t count, Keyed* scratch) {
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (size_t i = 0; i < count; ++i) {
    for (int b = 0; b < 8; ++b) ++counts[b][uint8_t(run[i].Key >> (8 * b))];
  }
  Keyed* from = run;
  Keyed* to = scratch;
  for (int b = 0; b < 8; ++b) {
    std::array<uint32_t, 256>& places = counts[b];
    if (places[uint8_t(run[0].Key >> (8 * b))] == count) continue;
    uint32_t placed = 0;
    for (uint32_t& place : places) {
      uint32_t names = place;
      place = placed;
      placed += names;
    }
    for (size_t i = 0; i < count; ++i) to[places[uint8_t(from[i].Key >> (8 * b))]++] = from[i];
    std::swap(from, to);
  }
  if (from != run) std::copy(from, from + count, run);
}

// Sorts run by Key alone.
void OrderByKey(Keyed* run, size_t count, Keyed* scratch) {
  if (count >= kRadixRun) {
    SortByKey(run, count, scratch);
  } else {
    std::sort(run, run + count, [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; });
  }
}

// Sorts run, whose names agree on their first depth bytes, by the eight
// bytes from depth on, and each group of equal keys by the next eight, and
// so on (a string sort by words): the sort compares short keys in a row of
// memory, never the names, and reads each name once per eight bytes, even
// where many names share long beginnings ("photo 000001", "photo 000002").
template <typename NameAt>
void SortFrom(Keyed* run, size_t count, size_t depth, const NameAt& nameAt, Keyed* scratch) {
  for (size_t i = 0; i < count; ++i) run[i].Key = KeyOf(nameAt(run[i].Ref) + depth);
  // Names that all agree here (a prefix that every name shares) need no sort.
  bool allEqual =
      std::all_of(run, run + count, [run](const Keyed& k) { return k.Key == run[0].Key; });
  if (allEqual) {
    if (count > 1 && (run[0].Key & 0xFF) != 0) SortFrom(run, count, depth + 8, nameAt, scratch);
    return;
  }
  OrderByKey(run, count, scratch);
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && run[end].Key == run[begin].Key) ++end;
    // Equal keys whose last byte is a name's end are equal names.
    if (end - begin > 1 && (run[begin].Key & 0xFF) != 0) {
      SortFrom(run + begin, end - begin, depth + 8, nameAt, scratch);
    }
    begin = end;
  }
}

// Sorts run by name, passing over at once the prefix that all its names
// share; scratch holds as many entries as run.
template <typename NameAt>
void SortRun(Keyed* run, size_t count, const NameAt& nameAt, Keyed* scratch) {
  if (count == 0) return;
  std::string_view first = nameAt(run[0].Ref);
  size_t common = first.size();
  for (size_t i = 1; i < count; ++i) {
    // The names lie far apart: each is fetched this many places ahead of
    // its first use here.
    constexpr size_t kAhead = 16;
    if (i + kAhead < count) __builtin_prefetch(nameAt(run[i + kAhead].Ref));
    const char* name = nameAt(run[i].Ref);
    size_t same = 0;
    while (same < common && name[same] == first[same]) ++same;
    common = same;
  }
  SortFrom(run, count, common, nameAt, scratch);
}

// Room for the runs of a sort's buckets, each with its scratch, one for
// each thread at work on them: taken from the host and given back whole
// when the sort is done, not kept in each thread's heap after.
class SortRuns {
 public:
  explicit SortRuns(const std::vector<size_t>& bucketStart) {
    size_t most = 0;
    for (size_t b = 0; b + 1 < bucketStart.size(); ++b) {
      most = std::max(most, bucketStart[b + 1] - bucketStart[b]);
    }
    bytes_ = std::max<size_t>(1, 2 * most) * sizeof(Keyed);
  }
  ~SortRuns() {
    for (Keyed* run : all_) FreePages(run, bytes_);
  }
  SortRuns(const SortRuns&) = delete;
  SortRuns& operator=(const SortRuns&) = delete;

  // Room for a bucket's run and its scratch, until given back.
  Keyed* Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
      all_.push_back(static_cast<Keyed*>(MapPages(bytes_)));
      return all_.back();
    }
    Keyed* run = free_.back();
    free_.pop_back();
    return run;
  }
  void Give(Keyed* run) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(run);
  }

 private:
  size_t bytes_;
  std::mutex mutex_;
  std::vector<Keyed*> all_, free_;
};

// The names are put into their buckets in pieces of this many.
constexpr size_t kSortPiece = 16384;

// Names are first looked at in pieces of this many.
constexpr size_t kNamePiece = 4096;
// The byte of a form that marks it as an alias's parts while a directory is
// named: no 8.3 form holds it there (its base's last character is blank or a DOS character),
// nor parts (bytes 6 and 7 are NUL).
constexpr size_t kPartsMarkAt = 7;
constexpr char kPartsMark = 1;
// The bits of a NameKey's Low that hold the mark.
constexpr uint64_t kPartsMarkBits = [] {
  std::array<uint8_t, sizeof(uint64_t)> bytes{};
  bytes[kPartsMarkAt] = 0xFF;
  return std::bit_cast<uint64_t>(bytes);
}();

// Names to alias are counted in groups by slots of this many.
constexpr size_t kGroupSlots = 1024;
// The passes over the forms before the numbering take count names in a
// few pieces for each thread, of at least this many names: a piece keeps
// a count for each slot.
constexpr size_t kLeastGroupPiece = 8192;

size_t GroupPiece(size_t count) {
  return std::max(kLeastGroupPiece, count / (4 * WorkThreads()) + 1);
}
// A worker numbers at least about this many names, so that a small
// directory's are numbered on the caller's thread alone.
constexpr size_t kNamesPerWorker = 8192;
// The numbers of a six-digit counter: 100000 to 999999.
constexpr size_t kSixDigitNumbers = 900000;

// The slot of the group of a form marked as parts: its base's first
// character and its extension.
size_t GroupSlot(const DosForm& form) {
  uint32_t group = uint8_t(form.Chars[0]) | uint32_t(uint8_t(form.Chars[8])) << 8 |
                   uint32_t(uint8_t(form.Chars[9])) << 16 | uint32_t(uint8_t(form.Chars[10])) << 24;
  return (group * 0x9E3779B1u) >> 22;
}

bool IsParts(const DosForm& form) { return form.Chars[kPartsMarkAt] == kPartsMark; }

void MarkAsParts(const NameKey& parts, DosForm& form) {
  std::memcpy(form.Chars, &parts, sizeof form.Chars);
  form.Chars[kPartsMarkAt] = kPartsMark;
}

// The first look at a name: its 8.3 form where it has the shape, else what
// its alias is made from, marked as such.
void LookAt(std::string_view name, DosForm& form) {
  if (FormOfName(name, form)) return;
  AliasMaker::PartsOf(name, form);
  form.Chars[kPartsMarkAt] = kPartsMark;
}

// What an alias of an 8.3-shaped name is made from, by its form: as the
// name holds no leading dot, no blank and no character outside the DOS set,
// these are the first six characters of its base and its extension.
NameKey PartsOfShaped(const DosForm& form) {
  NameKey parts;
  char* out = reinterpret_cast<char*>(&parts);
  for (size_t i = 0; i < 6 && form.Chars[i] != ' '; ++i) out[i] = form.Chars[i];
  for (size_t i = 8; i < 11 && form.Chars[i] != ' '; ++i) out[i] = form.Chars[i];
  return parts;
}

// Turns the forms of a directory's count names in byte order, as LookAt
// leaves them, into their DOS names.
void NameLookedAt(DosForm* dosNames, size_t count) {
  // The upper-case forms of the 8.3-shaped names, with how often each
  // occurs: a form that two names share (but for case) is no one's name.
  // They are found on several threads, where a large directory may have
  // none, and counted in byte order.
  const size_t groupPiece = GroupPiece(count);
  std::vector<std::vector<uint32_t>> shapedAt((count + groupPiece - 1) / groupPiece);
  InPieces(count, groupPiece, [&](size_t begin, size_t end) {
    std::vector<uint32_t>& at = shapedAt[begin / groupPiece];
    for (size_t i = begin; i < end; ++i) {
      if (!IsParts(dosNames[i])) at.push_back(uint32_t(i));
    }
  });
  KeyTable<uint32_t> shaped;
  for (const std::vector<uint32_t>& at : shapedAt) {
    for (uint32_t i : at) ++shaped.Emplace(NameKey(dosNames[i]), 0);
  }
  // Names that share their form but for case take aliases made from their
  // host names: they are marked as parts too. Then the aliases, numbered in
  // byte order. An alias's number depends only on the names before it that
  // share its counter, and every counter of fewer than seven digits belongs
  // to one first character of the base and one extension (or to the names
  // without a base of one extension): such groups are numbered side by side
  // on several threads, unless one of them could use up its six-digit
  // counter and go on to a counter it shares: its counter takes at most a
  // number for each of its names and one for each name in taken (passed
  // over), kSixDigitNumbers in all.
  //
  // A slot whose names all have the same parts (one group, of one base: a
  // large directory's names mostly differ only after six characters) can
  // be numbered in pieces side by side too: its j-th name takes the j-th
  // number of its counters that no name in taken holds.
  struct PieceGroups {
    std::array<uint32_t, kGroupSlots> Counts;
    std::array<NameKey, kGroupSlots> Parts;  // of the slot's first name here
    std::bitset<kGroupSlots> Mixed;          // names of other parts too
  };
  // Each piece's, made on the thread that counts it: a count for every
  // slot, written on several threads rather than all on the caller's.
  std::vector<std::unique_ptr<PieceGroups>> pieceGroups(shapedAt.size());
  std::atomic<size_t> shapedNames{0};
  InPieces(count, groupPiece, [&](size_t begin, size_t end) {
    auto& made = pieceGroups[begin / groupPiece];
    made = std::make_unique<PieceGroups>();
    PieceGroups& groups = *made;
    size_t shapedHere = 0;
    for (size_t i = begin; i < end; ++i) {
      DosForm& form = dosNames[i];
      if (!IsParts(form)) {
        ++shapedHere;
        if (*shaped.Find(NameKey(form)) == 1) continue;
        MarkAsParts(PartsOfShaped(form), form);
      }
      size_t slot = GroupSlot(form);
      if (groups.Counts[slot]++ == 0) {
        groups.Parts[slot] = NameKey(form);
      } else if (!(groups.Parts[slot] == NameKey(form))) {
        groups.Mixed[slot] = true;
      }
    }
    shapedNames += shapedHere;
  });
  std::array<uint32_t, kGroupSlots> slotTotals{};
  std::bitset<kGroupSlots> oneParts;
  oneParts.set();
  std::array<NameKey, kGroupSlots> slotParts;
  std::array<bool, kGroupSlots> seen{};
  for (const std::unique_ptr<PieceGroups>& made : pieceGroups) {
    const PieceGroups& groups = *made;
    for (size_t slot = 0; slot < kGroupSlots; ++slot) {
      if (groups.Counts[slot] == 0) continue;
      slotTotals[slot] += groups.Counts[slot];
      if (groups.Mixed[slot] || (seen[slot] && !(slotParts[slot] == groups.Parts[slot]))) {
        oneParts[slot] = false;
      }
      seen[slot] = true;
      slotParts[slot] = groups.Parts[slot];
    }
  }
  std::vector<size_t> slots;
  for (size_t slot = 0; slot < kGroupSlots; ++slot) {
    if (slotTotals[slot] > 0) slots.push_back(slot);
  }
  std::sort(slots.begin(), slots.end(),
            [&](size_t a, size_t b) { return slotTotals[a] > slotTotals[b]; });
  bool sideBySide = std::all_of(slotTotals.begin(), slotTotals.end(), [&](uint32_t total) {
    return total + shapedNames < kSixDigitNumbers;
  });
  size_t toAlias = std::accumulate(slotTotals.begin(), slotTotals.end(), size_t{0});
  size_t workers = std::min(size_t(WorkThreads()), toAlias / kNamesPerWorker + 1);
  // A slot is cut into a piece for each worker where its names are many
  // and its counters its own (all of them, when it is the only slot).
  std::bitset<kGroupSlots> inPieces;
  for (size_t slot : slots) {
    inPieces[slot] = workers > 1 && oneParts[slot] && slotTotals[slot] >= 2 * kNamesPerWorker &&
                     (sideBySide || slots.size() == 1);
  }
  if (inPieces.none()) workers = sideBySide ? std::min(workers, slots.size()) : 1;
  // Each slot's groups go to one worker, the largest first to the least
  // busy; all of them to one where a group could reach seven digits and
  // is not alone.
  std::vector<size_t> load(workers);
  std::array<uint8_t, kGroupSlots> workerOf{};
  std::array<uint32_t, kGroupSlots> pieceNames{};  // of a slot in pieces
  for (size_t slot : slots) {
    if (inPieces[slot]) {
      pieceNames[slot] = uint32_t((slotTotals[slot] + workers - 1) / workers);
      for (size_t w = 0; w < workers; ++w) {
        size_t first = std::min<size_t>(slotTotals[slot], w * pieceNames[slot]);
        load[w] += std::min<size_t>(pieceNames[slot], slotTotals[slot] - first);
      }
    }
  }
  for (size_t slot : slots) {
    if (inPieces[slot]) continue;
    size_t worker = size_t(std::min_element(load.begin(), load.end()) - load.begin());
    workerOf[slot] = uint8_t(worker);
    load[worker] += slotTotals[slot];
  }
  // Which worker numbers each name, told before any of them writes a form
  // another one would have to read; in a slot in pieces, by the name's
  // place among the slot's names.
  constexpr uint8_t kNoWorker = 0xFF;
  // Left unfilled: the threads write it whole.
  std::unique_ptr<uint8_t[]> workerOfName(new uint8_t[count]);
  std::vector<std::array<uint32_t, kGroupSlots>> slotPlaces(pieceGroups.size());
  std::array<uint32_t, kGroupSlots> placed{};
  for (size_t g = 0; g < pieceGroups.size(); ++g) {
    slotPlaces[g] = placed;
    for (size_t slot = 0; slot < kGroupSlots; ++slot) placed[slot] += pieceGroups[g]->Counts[slot];
  }
  InPieces(count, groupPiece, [&](size_t begin, size_t end) {
    std::array<uint32_t, kGroupSlots>& places = slotPlaces[begin / groupPiece];
    for (size_t i = begin; i < end; ++i) {
      if (!IsParts(dosNames[i])) {
        workerOfName[i] = kNoWorker;
        continue;
      }
      size_t slot = GroupSlot(dosNames[i]);
      workerOfName[i] =
          inPieces[slot] ? uint8_t(places[slot]++ / pieceNames[slot]) : workerOf[slot];
    }
  });
  // Where each piece of a slot starts: the numbers of the slot's counters
  // that names in taken hold, by digit count, and then the number of the
  // piece's first name among the others.
  struct SlotInPieces {
    size_t Slot;
    NameKey Parts;
    std::array<std::vector<uint32_t>, 8> Taken;  // by digit count, ascending
  };
  std::vector<SlotInPieces> slotsInPieces;
  for (size_t slot : slots) {
    if (!inPieces[slot]) continue;
    NameKey parts = slotParts[slot];
    reinterpret_cast<char*>(&parts)[kPartsMarkAt] = '\0';
    slotsInPieces.push_back({slot, parts, {}});
  }
  if (!slotsInPieces.empty()) {
    shaped.ForEach([&](const NameKey& key, uint32_t) {
      const char* form = reinterpret_cast<const char*>(&key);
      if (std::memchr(form, '~', 8) == nullptr) return;
      for (SlotInPieces& slotInPieces : slotsInPieces) {
        for (uint32_t digits = 1; digits <= 7; ++digits) {
          uint32_t number = AliasMaker::NumberOf(slotInPieces.Parts, digits, form);
          if (number != 0) slotInPieces.Taken[digits].push_back(number);
        }
      }
    });
  }
  for (SlotInPieces& slotInPieces : slotsInPieces) {
    for (std::vector<uint32_t>& numbers : slotInPieces.Taken)
      std::sort(numbers.begin(), numbers.end());
  }
  InPieces(load.size(), 1, [&](size_t worker, size_t) {
    AliasMaker aliases(shaped);
    for (const SlotInPieces& slotInPieces : slotsInPieces) {
      size_t before = worker * size_t(pieceNames[slotInPieces.Slot]);
      uint32_t digits = 1;
      for (; digits <= 7; ++digits) {
        size_t free = AliasMaker::HighestNumber(digits) - AliasMaker::LowestNumber(digits) + 1 -
                      slotInPieces.Taken[digits].size();
        if (before < free) break;
        before -= free;
      }
      uint32_t next = 0;
      if (digits <= 7) {
        next = AliasMaker::LowestNumber(digits) + uint32_t(before);
        for (uint32_t number : slotInPieces.Taken[digits]) next += number <= next;
      }
      aliases.StartAt(slotInPieces.Parts, digits, next);
    }
    for (size_t i = 0; i < count; ++i) {
      if (workerOfName[i] != worker) continue;
      // The mark is taken off the key, not the form, which the alias
      // overwrites: a byte written just before the key is read would
      // hold the read up.
      DosForm& form = dosNames[i];
      NameKey parts(form);
      parts.Low &= ~kPartsMarkBits;
      aliases.Make(parts, form);
    }
  });
}

}  // namespace

bool DirectoryNames::PlaceLookedAt(uint32_t* placeOf) {
  size_t looked = 0;
  for (const std::unique_ptr<BatchLook>& look : looks_) {
    if (look->Done != look->Size) return false;
    looked += look->Size;
  }
  size_t count = count_;
  if (looked != count || count == 0) return false;
  pending_.reset();
  // Each range's names, where they are about even: where the first batch
  // was no fair sample, a range would hold many ranges' names, sorted on
  // one thread.
  auto batchAt = [this](size_t b) -> const LookedBatch& {
    return lookedBlocks_[b / kLookedBlock][b % kLookedBlock];
  };
  std::vector<size_t> rangeStart(kRanges + 1);
  for (size_t b = 0; b < looks_.size(); ++b) {
    const LookedBatch& batch = batchAt(b);
    for (size_t r = 0; r < kRanges; ++r) {
      rangeStart[r + 1] += batch.RangeStart[r + 1] - batch.RangeStart[r];
    }
  }
  for (size_t r = 0; r < kRanges; ++r) {
    if (rangeStart[r + 1] > 4 * count / kRanges + kReadBatch) return false;
    rangeStart[r + 1] += rangeStart[r];
  }
  const Arena& arena = *arena_;
  auto nameAt = [&arena](uint32_t ref) { return arena.At(ref); };
  SortRuns runs(rangeStart);
  InPieces(kRanges, 1, [&](size_t range, size_t) {
    size_t names = rangeStart[range + 1] - rangeStart[range];
    Keyed* run = runs.Take();
    size_t k = 0;
    for (size_t b = 0; b < looks_.size(); ++b) {
      // Each batch's part is fetched this many batches ahead, its start
      // twice as far.
      constexpr size_t kAhead = 4;
      if (b + 2 * kAhead < looks_.size())
        __builtin_prefetch(&batchAt(b + 2 * kAhead).RangeStart[range]);
      if (b + kAhead < looks_.size()) {
        const LookedBatch& ahead = batchAt(b + kAhead);
        __builtin_prefetch(&ahead.Keys[ahead.RangeStart[range]]);
      }
      const LookedBatch& batch = batchAt(b);
      uint32_t first = uint32_t(b * kReadBatch);
      for (size_t j = batch.RangeStart[range]; j < batch.RangeStart[range + 1]; ++j) {
        uint64_t key = batch.Keys[j];
        run[k++] = {key & ~kPlaceMask, 0, first + uint32_t(key & kPlaceMask)};
      }
    }
    OrderByKey(run, names, run + names);
    // Names whose keys are equal, and do not end in them, are sorted by
    // their names, found through their refs: past what they all share, as
    // where a range's splitters share little (its names may be of several
    // kinds, each with a long beginning of its own).
    for (size_t begin = 0; begin < names;) {
      size_t end = begin + 1;
      while (end < names && run[end].Key == run[begin].Key) ++end;
      if (end - begin > 1 && uint8_t(run[begin].Key >> (56 - 8 * kWholeKeyBytes)) != 0) {
        for (size_t i = begin; i < end; ++i) {
          uint32_t added = run[i].Added;
          uint32_t ref = refSteps_[added / kRefStep];
          for (size_t step = added % kRefStep; step > 0; --step) ref = arena.Next(ref);
          run[i].Ref = ref;
        }
        SortRun(run + begin, end - begin, nameAt, run + names);
      }
      begin = end;
    }
    for (size_t i = 0; i < names; ++i) placeOf[run[i].Added] = uint32_t(rangeStart[range] + i);
    runs.Give(run);
  });
  return true;
}

void DirectoryNames::Place(uint32_t* placeOf) {
  arena_->ReleaseReadied();
  bool placed = PlaceLookedAt(placeOf);
  FreeLooks();
  if (!placed) Sort(placeOf);
}

void DirectoryNames::Sort(uint32_t* placeOf) {
  arena_->ReleaseReadied();
  if (!looks_.empty()) {
    // Through the places found from the batches' keys, where they tell.
    std::unique_ptr<uint32_t[]> places;
    if (placeOf == nullptr) {
      places.reset(new uint32_t[count_]);
      placeOf = places.get();
    }
    bool placed = PlaceLookedAt(placeOf);
    FreeLooks();
    KeepRefs();
    if (placed) {
      Refs sorted(count_);
      for (size_t added = 0; added < count_; ++added) sorted[placeOf[added]] = refs_[added];
      refs_.swap(sorted);
      return;
    }
  }
  KeepRefs();
  const Arena& arena = *arena_;
  auto nameAt = [&arena](uint32_t ref) { return arena.At(ref); };
  size_t count = refs_.size();
  size_t buckets = std::clamp<size_t>(count / kSortBucket, 1, kMaxSortBuckets);
  size_t pieces = (count + kSortPiece - 1) / kSortPiece;
  // Arrays filled on the threads are left unfilled before: the threads take
  // their pages as they write them.
  std::unique_ptr<uint8_t[]> bucketOf(new uint8_t[count]);
  std::vector<size_t> piecePlaces(pieces * buckets);  // counts, then where each piece's names go
  auto countBuckets = [&](const auto& bucketAt) {
    std::fill(piecePlaces.begin(), piecePlaces.end(), 0);
    InPieces(count, kSortPiece, [&](size_t begin, size_t end) {
      size_t* counts = piecePlaces.data() + begin / kSortPiece * buckets;
      for (size_t i = begin; i < end; ++i) {
        bucketOf[i] = bucketAt(i);
        ++counts[bucketOf[i]];
      }
    });
  };
  if (buckets > 1) {
    // A name's bucket is the number of splitters not after it.
    std::vector<const char*> sample(buckets * kSamplePerBucket);
    for (size_t k = 0; k < sample.size(); ++k) sample[k] = nameAt(refs_[k * count / sample.size()]);
    std::sort(sample.begin(), sample.end(), NameBefore);
    std::vector<const char*> splitters;
    for (size_t b = 1; b < buckets; ++b) splitters.push_back(sample[b * kSamplePerBucket]);
    countBuckets([&](size_t i) {
      auto after =
          std::upper_bound(splitters.begin(), splitters.end(), nameAt(refs_[i]), NameBefore);
      return uint8_t(after - splitters.begin());
    });
  } else {
    countBuckets([](size_t) { return uint8_t(0); });
  }
  // Bucket after bucket, and in a bucket the pieces in their order.
  std::vector<size_t> bucketStart(buckets + 1);
  size_t placed = 0;
  for (size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = placed;
    for (size_t p = 0; p < pieces; ++p) {
      size_t names = piecePlaces[p * buckets + b];
      piecePlaces[p * buckets + b] = placed;
      placed += names;
    }
  }
  bucketStart[buckets] = placed;
  // The names' places in the order added and their refs, bucket by
  // bucket (so the refs in the order added can go); then each bucket
  // sorted by itself, writing its names' refs in their new order, and
  // their places.
  std::unique_ptr<uint32_t[]> order(new uint32_t[count]);
  Refs sorted(count);
  InPieces(count, kSortPiece, [&](size_t begin, size_t end) {
    size_t* places = piecePlaces.data() + begin / kSortPiece * buckets;
    for (size_t i = begin; i < end; ++i) {
      size_t place = places[bucketOf[i]]++;
      order[place] = uint32_t(i);
      sorted[place] = refs_[i];
    }
  });
  bucketOf.reset();
  Refs().swap(refs_);
  SortRuns runs(bucketStart);
  InPieces(buckets, 1, [&](size_t bucket, size_t) {
    uint32_t* added = order.get() + bucketStart[bucket];
    uint32_t* refs = sorted.data() + bucketStart[bucket];
    size_t names = bucketStart[bucket + 1] - bucketStart[bucket];
    Keyed* run = runs.Take();
    for (size_t k = 0; k < names; ++k) run[k] = {0, refs[k], added[k]};
    SortRun(run, names, nameAt, run + names);
    for (size_t k = 0; k < names; ++k) {
      refs[k] = run[k].Ref;
      if (placeOf) placeOf[run[k].Added] = uint32_t(bucketStart[bucket] + k);
    }
    runs.Give(run);
  });
  refs_.swap(sorted);
}

// The names are read here only (LookAt), on several threads: the
// order-bound rest reads the forms in a row.
void DirectoryNames::Name(DosForm* dosNames) const {
  const Arena& arena = *arena_;
  InPieces(refs_.size(), kNamePiece, [&](size_t begin, size_t end) {
    // In byte order the names are spread over the arena: each is fetched
    // this many places ahead of its use.
    constexpr size_t kAhead = 16;
    for (size_t i = begin; i < end; ++i) {
      if (i + kAhead < end) __builtin_prefetch(arena.At(refs_[i + kAhead]));
      LookAt(arena.At(refs_[i]), dosNames[i]);
    }
  });
  NameLookedAt(dosNames, refs_.size());
}

void DirectoryNames::NameInAddedOrder(DosForm* dosNames, const uint32_t* placeOf,
                                      const TakeRoutine& use) {
  size_t count = count_;
  count_ = 0;
  refSteps_ = {};
  std::vector<Arena::Chunk>& chunks = arena_->Chunks;
  std::vector<Arena::Block>& blocks = arena_->Blocks;
  // A few chunks (a small directory's) make pieces enough for every thread.
  struct Piece {
    size_t Chunk;
    size_t Begin, End;  // in the chunk's bytes
    size_t First;       // the place of its first name in the order added
  };
  std::vector<Piece> pieces;
  std::unique_ptr<std::atomic<size_t>[]> piecesLeft(new std::atomic<size_t>[blocks.size()]());
  for (size_t c = 0; c < chunks.size(); ++c) {
    const Arena::Chunk& chunk = chunks[c];
    for (size_t k = 0; k < chunk.Pieces; ++k) {
      size_t end = k + 1 < chunk.Pieces ? chunk.Cuts[k + 1].Offset : chunk.End;
      pieces.push_back({c, chunk.Cuts[k].Offset, end, chunk.Cuts[k].Added});
    }
    if (chunk.Block != kOwnPages) piecesLeft[chunk.Block] += chunk.Pieces;
  }
  Refs().swap(refs_);
  InPieces(pieces.size(), 1, [&](size_t p, size_t) {
    const Piece& piece = pieces[p];
    Arena::Chunk& chunk = chunks[piece.Chunk];
    size_t added = piece.First;
    for (const char* name = chunk.Bytes + piece.Begin; name < chunk.Bytes + piece.End; ++added) {
      // The forms are written far apart: each is fetched this many names
      // ahead.
      constexpr size_t kAhead = 16;
      if (added + kAhead < count) __builtin_prefetch(&dosNames[placeOf[added + kAhead]], 1);
      std::string_view hostName = name;
      LookAt(hostName, dosNames[placeOf[added]]);
      use(added, name);
      name += hostName.size() + 1;
    }
    // A block goes back with the last of its chunks' pieces taken.
    if (chunk.Block == kOwnPages) {
      FreePages(chunk.Bytes, chunk.Size);
      chunk.Bytes = nullptr;
    } else if (--piecesLeft[chunk.Block] == 0) {
      FreePages(blocks[chunk.Block].Bytes, kBlockBytes);
      blocks[chunk.Block].Bytes = nullptr;
    }
  });
  arena_ = std::make_unique<Arena>();
  NameLookedAt(dosNames, count);
}

std::vector<NamedEntry> DosNamesOf(const std::vector<std::string>& hostNames) {
  DirectoryNames directory;
  for (const std::string& host : hostNames) directory.Add(host);
  directory.Sort();
  std::vector<DosForm> forms(directory.size());
  directory.Name(forms.data());
  std::vector<NamedEntry> names;
  names.reserve(forms.size());
  for (size_t i = 0; i < forms.size(); ++i) {
    names.push_back({directory.HostNameAt(i), forms[i].Text()});
  }
  return names;
}

DosForm PatternForm(ShortStr<> pattern) { return FixedForm(pattern.view(), false); }

bool FormMatches(const DosForm& name, const DosForm& pattern) {
  for (size_t i = 0; i < sizeof name.Chars; ++i) {
    if (pattern.Chars[i] != '?' && pattern.Chars[i] != name.Chars[i]) return false;
  }
  return true;
}

bool MatchesPattern(ShortStr<12> name, ShortStr<> pattern) {
  return FormMatches(FixedForm(name.view(), true), PatternForm(pattern));
}

ShortStr<12> LoneDosName(const std::string& hostName) {
  return DosNamesOf({hostName}).front().DosName;
}
