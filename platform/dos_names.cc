#include "platform/dos_names.h"

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/internal/process.h"
#include "platform/page_array.h"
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

  // The alias for hostName; empty only when every alias of its kind is used.
  DosForm Make(std::string_view hostName) {
    while (!hostName.empty() && hostName.front() == '.') hostName.remove_prefix(1);
    size_t dot = hostName.rfind('.');
    // Base in bytes 0-5, extension in 8-10, as in a form; NUL-filled.
    NameKey parts;
    char* base = reinterpret_cast<char*>(&parts);
    char* ext = base + 8;
    size_t baseLength = Cleaned(hostName.substr(0, dot), base, 6);
    size_t extLength =
        dot == std::string_view::npos ? 0 : Cleaned(hostName.substr(dot + 1), ext, 3);
    // Levels (digit counts) found used up for this base and extension stay
    // used up, as the counters only grow; later names start past them.
    uint32_t& digits = firstLevel_.Emplace(parts, 1);
    for (; digits <= 7; ++digits) {
      uint32_t high = kPowersOfTen[digits] - 1;
      size_t prefixLength = std::min<size_t>(baseLength, 7 - digits);
      NameKey counterKey = parts;
      char* counter = reinterpret_cast<char*>(&counterKey);
      std::fill(counter + prefixLength, counter + 7, '\0');
      counter[7] = char('0' + digits);
      uint32_t& next = next_.Emplace(counterKey, kPowersOfTen[digits - 1]);
      while (next <= high) {
        DosForm alias;
        std::memset(alias.Chars, ' ', sizeof alias.Chars);
        std::memcpy(alias.Chars, base, prefixLength);
        alias.Chars[prefixLength] = '~';
        for (uint32_t n = next++, i = digits; i > 0; --i, n /= 10) {
          alias.Chars[prefixLength + i] = char('0' + n % 10);
        }
        std::memcpy(alias.Chars + 8, ext, extLength);
        if (!taken_.Find(NameKey(alias))) return alias;
      }
    }
    return {};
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

  static constexpr uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

  const KeyTable<uint32_t>& taken_;
  KeyTable<uint32_t> next_;        // by prefix, digits, extension
  KeyTable<uint32_t> firstLevel_;  // by base and extension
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
// number and the offset in it.
constexpr int kChunkBits = 20;
constexpr size_t kChunkBytes = size_t{1} << kChunkBits;
constexpr size_t kMaxChunks = size_t{1} << (32 - kChunkBits);

}  // namespace

ShortStr<12> DosForm::Text() const {
  ShortStr<12> text;
  for (int i = 0; i < 8 && Chars[i] != ' ' && Chars[i] != '\0'; ++i) text.Append(Chars[i]);
  if (Chars[8] != ' ' && Chars[8] != '\0') {
    text.Append('.');
    for (int i = 8; i < 11 && Chars[i] != ' '; ++i) text.Append(Chars[i]);
  }
  return text;
}

// Stops at the first character that rules the shape out, as most long names
// fail within nine characters.
bool FormOfName(std::string_view name, DosForm& form) {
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
  struct Chunk {
    char* Bytes;
    size_t Size;
    size_t End;  // of the names in it
  };
  std::vector<Chunk> Chunks;
  size_t Used = kChunkBytes;  // in the last chunk

  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() {
    for (const Chunk& chunk : Chunks) FreePages(chunk.Bytes, chunk.Size);
  }

  uint32_t Add(std::string_view name) {
    size_t bytes = name.size() + 1;
    if (Used + bytes > kChunkBytes) {
      if (Chunks.size() == kMaxChunks) RuntimeError(kHeapFull, "directory names");
      // Pages are taken from the host only as names are written to them. A
      // name longer than a chunk gets one of its own.
      size_t size = std::max(bytes, kChunkBytes);
      Chunks.push_back({static_cast<char*>(MapPages(size)), size, 0});
      Used = 0;
    }
    char* at = Chunks.back().Bytes + Used;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    uint32_t ref = uint32_t((Chunks.size() - 1) << kChunkBits | Used);
    Used += bytes;
    Chunks.back().End = Used;
    return ref;
  }

  const char* At(uint32_t ref) const {
    return Chunks[ref >> kChunkBits].Bytes + (ref & (kChunkBytes - 1));
  }
};

DirectoryNames::DirectoryNames() : arena_(std::make_unique<Arena>()) {}
DirectoryNames::~DirectoryNames() = default;

bool DirectoryNames::Read(int dirFd) {
  // Larger reads than readdir's take fewer calls into the host; the buffer
  // is left unfilled, as a small directory uses little of it.
  constexpr size_t kReadBytes = 256 * 1024;
  std::unique_ptr<char[]> buffer(new char[kReadBytes]);
  for (;;) {
    ssize_t bytes = getdents64(dirFd, buffer.get(), kReadBytes);
    if (bytes < 0) {
      EndIfOutOfMemory(errno);
      return false;
    }
    if (bytes == 0) return true;
    for (ssize_t pos = 0; pos < bytes;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(buffer.get() + pos);
      pos += entry->d_reclen;
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") Add(name);
    }
  }
}

void DirectoryNames::Add(std::string_view hostName) {
  refs_.push_back(arena_->Add(hostName.substr(0, std::min(hostName.find('\0'), hostName.size()))));
}

size_t DirectoryNames::size() const { return refs_.size(); }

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
// compare as the bytes do, and where the name is in the arena.
struct Keyed {
  uint64_t Key;
  uint32_t Ref;
};

// Sorts run, whose names agree on their first depth bytes, by the eight
// bytes from depth on, and each group of equal keys by the next eight, and
// so on (a string sort by words): the sort compares short keys in a row of
// memory, never the names, and reads each name once per eight bytes, even
// where many names share long beginnings ("photo 000001", "photo 000002").
template <typename NameAt>
void SortFrom(Keyed* run, size_t count, size_t depth, const NameAt& nameAt) {
  for (size_t i = 0; i < count; ++i) {
    const char* rest = nameAt(run[i].Ref) + depth;
    uint64_t key = 0;
    // A name's end is a zero byte, which sorts a shorter name first.
    for (int b = 0; b < 8 && rest[b] != '\0'; ++b)
      key |= uint64_t(uint8_t(rest[b])) << (56 - 8 * b);
    run[i].Key = key;
  }
  // Names that all agree here (a prefix that every name shares) need no sort.
  bool allEqual =
      std::all_of(run, run + count, [run](const Keyed& k) { return k.Key == run[0].Key; });
  if (allEqual) {
    if (count > 1 && (run[0].Key & 0xFF) != 0) SortFrom(run, count, depth + 8, nameAt);
    return;
  }
  std::sort(run, run + count, [](const Keyed& a, const Keyed& b) { return a.Key < b.Key; });
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && run[end].Key == run[begin].Key) ++end;
    // Equal keys whose last byte is a name's end are equal names.
    if (end - begin > 1 && (run[begin].Key & 0xFF) != 0) {
      SortFrom(run + begin, end - begin, depth + 8, nameAt);
    }
    begin = end;
  }
}

}  // namespace

void DirectoryNames::Sort() {
  const Arena& arena = *arena_;
  // The prefix that every name shares is passed over at once.
  size_t common = 0;
  if (!refs_.empty()) {
    std::string_view first = arena.At(refs_[0]);
    common = first.size();
    for (uint32_t ref : refs_) {
      const char* name = arena.At(ref);
      size_t same = 0;
      while (same < common && name[same] == first[same]) ++same;
      common = same;
    }
  }
  std::vector<Keyed> keyed(refs_.size());
  for (size_t i = 0; i < refs_.size(); ++i) keyed[i].Ref = refs_[i];
  SortFrom(keyed.data(), keyed.size(), common, [&arena](uint32_t ref) { return arena.At(ref); });
  for (size_t i = 0; i < keyed.size(); ++i) refs_[i] = keyed[i].Ref;
}

void DirectoryNames::Name(DosForm* dosNames) const {
  const Arena& arena = *arena_;
  // The upper-case forms of the 8.3-shaped names, with how often each
  // occurs: a form that two names share (but for case) is no one's name.
  // Found in the arena's order, which reads it from front to back.
  KeyTable<uint32_t> shaped;
  DosForm form;
  for (const Arena::Chunk& chunk : arena.Chunks) {
    const char* name = chunk.Bytes;
    for (const char* end = name + chunk.End; name < end; name += std::strlen(name) + 1) {
      if (FormOfName(name, form)) ++shaped.Emplace(NameKey(form), 0);
    }
  }
  AliasMaker aliases(shaped);
  // In byte order the names are spread over the arena: each is fetched
  // this many places ahead of its use.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < refs_.size(); ++i) {
    if (i + kAhead < refs_.size()) __builtin_prefetch(arena.At(refs_[i + kAhead]));
    std::string_view name = arena.At(refs_[i]);
    if (FormOfName(name, form) && *shaped.Find(NameKey(form)) == 1) {
      dosNames[i] = form;
    } else {
      dosNames[i] = aliases.Make(name);
    }
  }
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
