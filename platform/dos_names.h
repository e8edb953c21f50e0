// DOS 8.3 names for host directory entries.
//
// A host name that is a valid 8.3 name (at most 8 + 3 characters of the DOS
// set, one dot at most, not leading, no blanks, and no other entry of the
// directory equal to it but for case) is shown in upper case. Every other
// name gets an alias BASENA~N.EXT, unique in its directory and the same on
// every listing of it.
//
// The DOS set is the ASCII letters and digits and ! # $ % & ' ( ) - @ ^ _ `
// { } ~; bytes above 127 are outside it (host names are UTF-8, not code page
// 437). An alias takes the host name without its leading dots, its last dot
// separating the extension, blanks and other dots dropped, characters
// outside the set as '_', upper case; then as much of the base as fits
// before "~N" (N from 1, as many digits as needed). No alias equals any
// other entry's host name but for case.
#ifndef PLATFORM_DOS_NAMES_H_
#define PLATFORM_DOS_NAMES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "strutil/short_str.h"

// An 8.3 name in the fixed form of a directory entry: the base in the first
// 8 characters and the extension in the last 3, each filled with blanks.
// All NUL for no name.
struct DosForm {
  char Chars[11] = {};

  bool empty() const { return Chars[0] == '\0'; }
  // The name as text: BASE.EXT, or BASE without an extension.
  ShortStr<12> Text() const;
  // Puts the same text into text, built in registers and stored in whole
  // words (AssignWhole), so that a reader right after (a scan's rows) does
  // not wait on stores of single characters.
  void PutText(ShortStr<12>& text) const;
  friend bool operator==(const DosForm&, const DosForm&) = default;
};

// The form of name, upper case, when it has the 8.3 shape in any case;
// false for any other text.
bool FormOfName(std::string_view name, DosForm& form);

// The entries of one host directory, named. The host names are kept in one
// arena, with nothing allocated per name.
class DirectoryNames {
 public:
  DirectoryNames();
  ~DirectoryNames();
  DirectoryNames(const DirectoryNames&) = delete;
  DirectoryNames& operator=(const DirectoryNames&) = delete;

  // The names Read hands on at a time; the last batch may hold fewer.
  static constexpr size_t kReadBatch = 4096;
  // What the sort keeps of a batch's names, looked at as they are read.
  struct BatchLook;
  using BatchRoutine = std::function<void(std::vector<const char*> names, BatchLook* look)>;

  // Adds the entries of the directory open as dirFd (read from its current
  // position), without "." and ".."; false when it cannot be read. Every
  // kReadBatch names read, and those left at the end, go to onBatch in
  // order, if given; the names stay where they are while this object
  // lives, so other threads may read them meanwhile. From the first full
  // batch on, onBatch also gets look (else nullptr), for LookAtBatch.
  bool Read(int dirFd, const BatchRoutine& onBatch = {});
  // For Read's onBatch, from any thread, once for each of a batch's names
  // (names[begin, end) at a time): finds the name's range of the byte order
  // (by splitters from the first batch) and a key that orders it among the
  // range's names, from its bytes while they are at hand; once the batch's
  // last name is looked at, puts the batch's keys in their ranges. Where
  // every batch was looked at (every call returned before Sort or Place),
  // Sort and Place then mostly order keys.
  void LookAtBatch(BatchLook* look, const std::vector<const char*>& names, size_t begin,
                   size_t end) const;
  // Adds one host name (up to a NUL byte, which no host name holds).
  void Add(std::string_view hostName);

  // Once, after the last Read or Add: puts the names in the host names'
  // byte order (on several threads, for many names). Writes the place now
  // of the added-th name added to placeOf[added], if given.
  void Sort(uint32_t* placeOf = nullptr);
  // Instead of Sort, where NameInAddedOrder comes next: writes the places
  // alone, leaving the names in the order added (HostNameAt, Find and Name
  // are not for use after). Less memory and work than Sort.
  void Place(uint32_t* placeOf);
  // After Sort: writes the DOS name of the i-th name to dosNames[i], which
  // holds size() forms. The form is empty only when every alias of the
  // name's kind is taken. Only reads the names, so other threads may read
  // them meanwhile.
  void Name(DosForm* dosNames) const;

  // After Sort or Place, instead of Name, where the names are needed no
  // more: names them as Name does, reading each name once, in the order
  // the names were added, so the added-th name's DOS name goes to
  // dosNames[placeOf[added]] (its place, as Sort tells). Hands each name,
  // with its place in the order added, to use as it goes, from several
  // threads at once, and gives back each part of the names' memory once
  // its names are handed on: the object is then empty.
  using TakeRoutine = std::function<void(size_t added, const char* hostName)>;
  void NameInAddedOrder(DosForm* dosNames, const uint32_t* placeOf, const TakeRoutine& use);

  size_t size() const;
  // The i-th host name in byte order, NUL-terminated (after Sort).
  const char* HostNameAt(size_t i) const;
  // The place of hostName in byte order; size() when there is none (after
  // Sort).
  size_t Find(std::string_view hostName) const;

 private:
  struct Arena;
  struct LookedBatch;
  class PendingKeys;
  // Where every batch read was looked at and the ranges came out about
  // even, writes the places from the batches' keys and returns true.
  bool PlaceLookedAt(uint32_t* placeOf);
  // Frees what the batches' looks kept.
  void FreeLooks();
  // Makes refs_ hold every name's ref in the order added, where a Read
  // with batches kept none.
  void KeepRefs();

  // Leaves the elements a vector is made with unfilled: the sort's refs
  // are all written on its threads, and a fill first would cost the caller
  // 4 MB of writes at a million names.
  template <typename T>
  struct UnfilledAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UnfilledAllocator<U>;
    };
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
      if constexpr (sizeof...(Args) == 0) {
        ::new (static_cast<void*>(at)) U;
      } else {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
      }
    }
  };
  using Refs = std::vector<uint32_t, UnfilledAllocator<uint32_t>>;

  std::unique_ptr<Arena> arena_;
  size_t count_ = 0;  // names added
  // Where each name is in the arena: in the order added, or after Sort in
  // byte order; none after a Read with batches, until needed.
  Refs refs_;
  // The ref of every kRefStep-th name added by a Read with batches: the
  // sort finds a name by its place in the order added from there.
  std::vector<uint32_t> refSteps_;
  std::vector<const char*> splitters_;  // of the ranges, from the first batch
  std::vector<uint32_t> rangeDepths_;   // bytes a range's names all share
  std::vector<std::unique_ptr<BatchLook>> looks_;
  std::unique_ptr<PendingKeys> pending_;  // room for the looks under way
  // The batches' names in their ranges, in blocks of pages of their own.
  std::vector<LookedBatch*> lookedBlocks_;
};

// A directory entry by both its names.
struct NamedEntry {
  std::string HostName;  // as the host spells it
  ShortStr<12> DosName;  // the upper-case 8.3 name or alias
};

// The names of one host directory's entries (without "." and ".."), in the
// host names' byte order, each with its DOS name.
std::vector<NamedEntry> DosNamesOf(const std::vector<std::string>& hostNames);

// The DOS name of a host name alone in its directory: its 8.3 name, or its
// alias with ~1. What an entry is called where its directory cannot be read.
ShortStr<12> LoneDosName(const std::string& hostName);

// A search pattern in the fixed form, upper case, with '*' turned into '?'
// to the end of its part: 8 characters of name and 3 of extension. Each part
// of the pattern counts up to its length; a pattern without a dot has an
// empty extension part.
DosForm PatternForm(ShortStr<> pattern);

// DOS wildcard match of a name form against a pattern form: '?' matches any
// character, a blank included (so one character or none at the end of a
// part).
bool FormMatches(const DosForm& name, const DosForm& pattern);

// DOS wildcard match of an 8.3 name against a pattern: '*' fills the rest of
// the name or extension part, '?' matches one character or none at the end
// of a part. Case is ignored. "." and ".." are names of their own.
bool MatchesPattern(ShortStr<12> name, ShortStr<> pattern);

#endif  // PLATFORM_DOS_NAMES_H_
