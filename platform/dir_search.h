// Directory search, the DOS find-first / find-next way.
#ifndef PLATFORM_DIR_SEARCH_H_
#define PLATFORM_DIR_SEARCH_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/dos_error.h"
#include "strutil/short_str.h"

enum FileAttr : uint8_t {
  kAttrReadOnly = 1,
  kAttrHidden = 2,
  kAttrSystem = 4,
  kAttrVolumeId = 8,
  kAttrDirectory = 16,
  kAttrArchive = 32,
};

struct SearchRec {
  uint8_t Attr = 0;
  int32_t Time = 0;  // DOS packed date-time of the last write
  int32_t Size = 0;  // bytes, at most 2147483647
  ShortStr<12> Name;

  // Where the search stands; copies of the record share it.
  struct SearchState;
  std::shared_ptr<SearchState> Progress;
};

// Starts a search for "path\pattern" (the last component is the pattern,
// matched on the 8.3 names as MatchesPattern does). With attribute 16 it
// finds files and directories, never hidden (host names beginning with ".")
// or system entries (sockets, fifos, devices, broken links); "." and ".."
// are found first in every directory but a drive's root, the entries then
// in the host names' byte order. With attribute 8 exactly it finds only the
// drive's volume label, a label of more than 8 characters with a dot after
// the eighth (DATAVOLU.ME1). Without 16 it finds files only; hidden and
// system entries are never found. Symbolic links are followed; an entry
// without write permission is read-only (1); sizes above 2147483647 are
// reported as 2147483647, directories with size 0. Returns 0 and fills rec
// with the first entry, or a DOS error number: 18 no (more) entries, 3 path
// not found (also for a directory that cannot be read).
[[nodiscard]] DosError FindFirst(ShortStr<> pathAndPattern, uint8_t attr, SearchRec& rec);

// The next entry of the same search: 0, or 18 when there is none.
[[nodiscard]] DosError FindNext(SearchRec& rec);

class KeepingPages;

// A search's entries found all at once, for reading in parts on several
// threads rather than one FindNext at a time: what FindFirst and FindNext
// report for the same search, in the same order, but for "." and "..".
class FoundEntries {
 public:
  FoundEntries();
  ~FoundEntries();
  FoundEntries(const FoundEntries&) = delete;
  FoundEntries& operator=(const FoundEntries&) = delete;

  size_t size() const;
  // The entries come in parts: part k holds the places [PartStart(k),
  // PartStart(k + 1)), part Parts() starts at size().
  size_t Parts() const;
  size_t PartStart(size_t part) const;
  // Hands use each entry of the part, in order, as FindNext reports it in
  // a record (without its Progress). A part is read once: the memory of the
  // parts read is given back as they go. Several parts may be read at the
  // same time.
  using ReadRoutine = std::function<void(const SearchRec& entry)>;
  void ReadPart(size_t part, const ReadRoutine& use);

 private:
  friend DosError FindAll(ShortStr<>, uint8_t, FoundEntries&);
  struct Reading;
  // Pages given back while the entries are listed and read are kept for
  // the arrays and heap chunks taken meanwhile (see kept_pages.h), until
  // the last part is read.
  std::unique_ptr<KeepingPages> keeping_;
  std::shared_ptr<SearchRec::SearchState> entries_;
  std::vector<size_t> partStarts_;
  std::unique_ptr<Reading> reading_;
};

// Finds what FindFirst and FindNext would for the same search of files (and
// directories, with attribute 16), but "." and "..", listing the directory
// the same way, into entries; returns 0, or the error FindFirst would (18
// for no entries; a label search, attribute 8, finds none).
[[nodiscard]] DosError FindAll(ShortStr<> pathAndPattern, uint8_t attr, FoundEntries& entries);

// Aliases go in the byte order of a directory's host names, so an entry
// created after a listing can move them: whether dosPath names now the host
// entry it named when the last search that listed a directory's entries
// did so. That is, for the directory listed, for a directory on the way to
// it (a path made of its first components), and for one of the entries
// listed (the directory and the name the entry was listed by). True for any
// other path, and when no listing was made or the last one failed; false
// when the entry is gone.
bool NamesAsListed(ShortStr<> dosPath);

// The path that names now what dosPath named in the last listing, where
// dosPath is the directory listed or one on its way: each component that
// names another entry now than then is replaced by the DOS name, in lower
// case, that the entry it named has now. The rest is kept as typed, also
// from a component whose entry is gone on; any other path, or one the
// result cannot hold, comes back unchanged.
ShortStr<> PathToListedNow(ShortStr<> dosPath);

#endif  // PLATFORM_DIR_SEARCH_H_
