#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/dos_path.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/internal/drives.h"
#include "platform/internal/process.h"
#include "platform/internal/slow_work.h"
#include "platform/kept_pages.h"
#include "platform/naming_cache.h"
#include "platform/page_array.h"
#include "platform/parallel_work.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

namespace {

struct Found {
  uint8_t Attr;
  int32_t Time;
  int32_t Size;
  ShortStr<12> Name;
};

// Whether the process may not write the entry, by the permission bits of
// the class it falls in (owner, group, others). Root is judged by the same
// bits, so that a file without write permission shows read-only to it too.
bool IsReadOnly(const struct stat& st) {
  static const std::vector<gid_t> groups = [] {
    std::vector<gid_t> list(std::max(getgroups(0, nullptr), 0));
    list.resize(std::max(getgroups(list.size(), list.data()), 0));
    list.push_back(getegid());
    return list;
  }();
  static const uid_t user = geteuid();
  if (st.st_uid == user) return !(st.st_mode & S_IWUSR);
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
    return !(st.st_mode & S_IWGRP);
  }
  return !(st.st_mode & S_IWOTH);
}

Found FoundOf(const struct stat& st, ShortStr<12> name) {
  bool isDir = S_ISDIR(st.st_mode);
  uint8_t attr = (isDir ? kAttrDirectory : 0) | (IsReadOnly(st) ? kAttrReadOnly : 0);
  int32_t size = isDir ? 0 : static_cast<int32_t>(std::min<off_t>(st.st_size, 2147483647));
  return {attr, PackHostTime(st.st_mtime), size, name};
}

// A volume label as the search reports it: 8.3 form, with a dot after the
// eighth character of a longer label.
ShortStr<12> LabelName(const std::string& label) {
  if (label.size() <= 8) return ShortStr<12>(label);
  return ShortStr<12>(label.substr(0, 8) + "." + label.substr(8));
}

// Entries read between two givings back of memory.
constexpr size_t kReleaseStep = 4096;

void Report(SearchRec& rec, const Found& found) {
  rec.Attr = found.Attr;
  rec.Time = found.Time;
  rec.Size = found.Size;
  rec.Name = found.Name;
}

// What a search reports of one entry besides its name; packed, as a large
// directory holds one for every entry while it is named.
struct [[gnu::packed]] EntryFacts {
  int32_t Time;
  int32_t Size;
  uint8_t Attr;
  bool Found;  // false: the search passes over the entry
};

// Reports a listed entry. The name goes straight into the record in whole
// words (not through a Found), as a reader such as the picker, lowering it,
// loads it right after.
void ReportEntry(SearchRec& rec, const EntryFacts& facts, const DosForm& form) {
  rec.Attr = facts.Attr;
  rec.Time = facts.Time;
  rec.Size = facts.Size;
  form.PutText(rec.Name);
}

// The facts of a directory's entries are read back after the read in pieces
// of this many: half a batch, so that a small directory's batches make a few
// pieces for each thread.
constexpr size_t kReadBackPiece = DirectoryNames::kReadBatch / 2;

// The facts of a directory's entries in the order their names are read,
// found by stat calls on helper threads while the names are still being
// read, batch after batch.
class FactsAsRead {
 public:
  FactsAsRead(int dirFd, uint8_t attr, const DirectoryNames& names)
      : dirFd_(dirFd), attr_(attr), names_(names) {}
  ~FactsAsRead() {
    stats_.Finish();
    for (EntryFacts* block : blocks_) {
      if (block != nullptr) FreePages(block, kBlockBytes);
    }
  }
  FactsAsRead(const FactsAsRead&) = delete;
  FactsAsRead& operator=(const FactsAsRead&) = delete;

  // Hands the stat calls of the next batch of names read (kReadBatch
  // names, but for the last batch) on to the helpers, a job for each
  // kStatPiece names; with them, the sort's look at the names, if asked
  // for (look). A job takes the batch's names a few at a time, with any
  // other job of the batch, so that the threads finish the last batches
  // read together, none left with a whole piece when the others are done.
  void Stat(std::vector<const char*> names, DirectoryNames::BatchLook* look) {
    size_t inBlock = batches_ % kBlockBatches;
    if (inBlock == 0) blocks_.push_back(static_cast<EntryFacts*>(MapPages(kBlockBytes)));
    EntryFacts* facts = blocks_.back() + inBlock * DirectoryNames::kReadBatch;
    ++batches_;
    auto batch = std::make_shared<Batch>(std::move(names));
    for (size_t piece = 0; piece < batch->Names.size(); piece += kStatPiece) {
      stats_.Put([this, facts, batch, look] {
        const std::vector<const char*>& batchNames = batch->Names;
        for (;;) {
          size_t begin = batch->Next.fetch_add(kStatTake);
          if (begin >= batchNames.size()) return;
          size_t end = std::min(begin + kStatTake, batchNames.size());
          // The names are at hand for the sort's look now.
          if (look) names_.LookAtBatch(look, batchNames, begin, end);
          for (size_t i = begin; i < end; ++i) {
            const char* name = batchNames[i];
            struct stat st;
            if (name[0] == '.' || fstatat(dirFd_, name, &st, 0) != 0) continue;
            bool wanted = S_ISDIR(st.st_mode) ? (attr_ & kAttrDirectory) != 0 : S_ISREG(st.st_mode);
            if (!wanted) continue;
            Found found = FoundOf(st, {});
            facts[i] = {found.Time, found.Size, found.Attr, true};
          }
        }
      });
    }
  }

  // Waits for the stat calls, taking part in them.
  void Finish() { stats_.Finish(); }

  // After Finish: calls use(worker, begin, end, asRead) for the count
  // entries read, in pieces of kReadBackPiece, with the facts of the entry
  // read at place i in asRead[i - begin], on up to workers threads: each
  // worker (below workers) uses its pieces one after another on one
  // thread. Each block of facts is given back once its pieces are used,
  // while the threads are still at work on the others.
  void ReadBack(size_t count, size_t workers,
                const std::function<void(size_t, size_t, size_t, const EntryFacts*)>& use) {
    constexpr size_t kBlockNames = kBlockBatches * DirectoryNames::kReadBatch;
    size_t pieces = (count + kReadBackPiece - 1) / kReadBackPiece;
    std::unique_ptr<std::atomic<size_t>[]> toUse(new std::atomic<size_t>[blocks_.size()]);
    for (size_t k = 0; k < blocks_.size(); ++k) {
      size_t names = std::min(kBlockNames, count - k * kBlockNames);
      toUse[k] = (names + kReadBackPiece - 1) / kReadBackPiece;
    }
    std::atomic<size_t> next{0};
    InPieces(workers, 1, [&](size_t worker, size_t) {
      for (size_t piece; (piece = next++) < pieces;) {
        size_t begin = piece * kReadBackPiece;
        EntryFacts*& block = blocks_[begin / kBlockNames];
        use(worker, begin, std::min(begin + kReadBackPiece, count), block + begin % kBlockNames);
        if (--toUse[begin / kBlockNames] == 0) {
          FreePages(block, kBlockBytes);
          block = nullptr;
        }
      }
    });
  }

 private:
  // The facts are kept in blocks of many batches, each in pages of its
  // own: giving each batch back on its own would take a host call, which
  // stops every thread a moment, for every few thousand entries.
  static constexpr size_t kBlockBatches = 64;
  static constexpr size_t kBlockBytes =
      kBlockBatches * DirectoryNames::kReadBatch * sizeof(EntryFacts);
  // A batch makes a job for each this many names: jobs enough for every
  // thread to take part in one batch, as in the last batches read, which
  // the read waits for.
  static constexpr size_t kStatPiece = 256;
  static constexpr size_t kStatTake = 64;

  struct Batch {
    explicit Batch(std::vector<const char*> names) : Names(std::move(names)) {}
    const std::vector<const char*> Names;
    std::atomic<size_t> Next{0};  // the first name no job has taken
  };

  int dirFd_;
  uint8_t attr_;
  const DirectoryNames& names_;
  std::vector<EntryFacts*> blocks_;
  size_t batches_ = 0;  // batches handed on
  JobQueue stats_;
};

// One entry as a listing named it: its DOS name with its host name, and
// its DOS name alone, hashed.
struct [[gnu::packed]] ListedEntry {
  uint64_t Naming;
  uint32_t DosName;
};

uint64_t HostNameHash(std::string_view hostName) { return std::hash<std::string_view>{}(hostName); }

uint64_t DosFormHash(const DosForm& dosName) {
  return std::hash<std::string_view>{}(std::string_view(dosName.Chars, sizeof dosName.Chars));
}

// The DOS name's hash (DosFormHash) and the host name's (HostNameHash),
// mixed so that each bit of either moves about half of the result's: no
// copy of the names, and one hash of the DOS name for both of an entry's
// hashes. For one DOS name, two host names meet only where their hashes do.
uint64_t NamingHash(uint64_t dosHash, uint64_t hostHash) {
  uint64_t mixed = dosHash ^ (hostHash * 0x9E3779B97F4A7C15ull);
  mixed = (mixed ^ (mixed >> 33)) * 0xFF51AFD7ED558CCDull;
  mixed = (mixed ^ (mixed >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return mixed ^ (mixed >> 33);
}

uint32_t DosNameHash(uint64_t dosHash) { return uint32_t(dosHash); }

// A search's entries are made ready for reporting in pieces of this many.
constexpr size_t kReportPiece = 4096;

// Listings of fewer entries keep no pages (see kept_pages.h): their
// arrays' room below the most held is about the margin kept for growth,
// so little would be kept, and looking costs each giving back a moment.
constexpr size_t kKeptFrom = size_t{1} << 18;

// Reads, names and stats the entries of the directory open as dirFd, and
// hashes their naming: the stat calls, most of the cost of listing a large
// directory, run on several threads while the names are read; the sort
// tells each name's place; the naming reads the names in the order they
// were read, hashing them and giving back their memory as it goes; then,
// in one pass on the threads, the facts go to the names' places with
// whether the search reports each entry (found, named, matching pattern),
// and the hashes are completed with the DOS names. foundBefore tells how
// many entries it reports before each piece of kReportPiece entries, and
// in all at the end. Pages given back from the sort on are kept in
// *keeping, if given, for a listing of kKeptFrom entries or more. False
// when the directory cannot be read.
bool ListEntries(int dirFd, uint8_t attr, const DosForm& pattern,
                 std::unique_ptr<PageArray<DosForm>>& forms,
                 std::unique_ptr<PageArray<EntryFacts>>& facts,
                 std::unique_ptr<PageArray<ListedEntry>>& listed, std::vector<size_t>& foundBefore,
                 std::unique_ptr<KeepingPages>* keeping) {
  DirectoryNames names;
  auto asRead = std::make_unique<FactsAsRead>(dirFd, attr, names);
  bool read =
      names.Read(dirFd, [&asRead](std::vector<const char*> batch, DirectoryNames::BatchLook* look) {
        asRead->Stat(std::move(batch), look);
      });
  asRead->Finish();
  if (!read) return false;
  size_t count = names.size();
  if (keeping != nullptr && count >= kKeptFrom) *keeping = std::make_unique<KeepingPages>();
  // By the order read; left unfilled, as the sort's threads write it whole.
  PageArray<uint32_t> placeOf(count, Unfilled{});
  names.Place(placeOf.data());
  forms = std::make_unique<PageArray<DosForm>>(count, Unfilled{});
  // The host names' hashes wait in the entries for the DOS names.
  listed = std::make_unique<PageArray<ListedEntry>>(count, Unfilled{});
  names.NameInAddedOrder(forms->data(), placeOf.data(), [&](size_t added, const char* hostName) {
    (*listed)[added].Naming = HostNameHash(hostName);
  });
  // The facts in order once the names' memory is given back: both at once
  // would be the listing's peak. With them, in the same pass, the hashes
  // completed with the DOS names (an entry without one, every alias of its
  // kind taken, is hashed with the empty form, which no name asked about
  // has) and whether each entry is found, counted by each worker in each
  // piece of kReportPiece (a row of counts a worker, apart from the others'
  // in memory).
  facts = std::make_unique<PageArray<EntryFacts>>(count, Unfilled{});
  size_t pieces = (count + kReportPiece - 1) / kReportPiece;
  constexpr size_t kRowAlign = 64 / sizeof(uint32_t);
  size_t row = (pieces + kRowAlign - 1) / kRowAlign * kRowAlign;
  size_t workers = std::clamp<size_t>(count / kReadBackPiece, 1, WorkThreads());
  std::vector<uint32_t> foundBy(workers * row);
  asRead->ReadBack(
      count, workers, [&](size_t worker, size_t begin, size_t end, const EntryFacts* factsRead) {
        uint32_t* found = foundBy.data() + worker * row;
        for (size_t added = begin; added < end; ++added) {
          // The places are far apart: each is fetched this many entries ahead.
          constexpr size_t kAhead = 16;
          if (added + kAhead < end) {
            __builtin_prefetch(&(*facts)[placeOf[added + kAhead]], 1);
            __builtin_prefetch(&(*forms)[placeOf[added + kAhead]]);
          }
          size_t place = placeOf[added];
          const DosForm& dosName = (*forms)[place];
          EntryFacts entry = factsRead[added - begin];
          entry.Found = entry.Found && !dosName.empty() && FormMatches(dosName, pattern);
          (*facts)[place] = entry;
          found[place / kReportPiece] += entry.Found;
          ListedEntry& listedEntry = (*listed)[added];
          uint64_t dosHash = DosFormHash(dosName);
          listedEntry = {NamingHash(dosHash, listedEntry.Naming), DosNameHash(dosHash)};
        }
      });
  asRead.reset();
  foundBefore.assign(pieces + 1, 0);
  for (size_t k = 0; k < pieces; ++k) {
    for (size_t worker = 0; worker < workers; ++worker) {
      foundBefore[k + 1] += foundBy[worker * row + k];
    }
  }
  for (size_t k = 1; k <= pieces; ++k) foundBefore[k] += foundBefore[k - 1];
  return true;
}

// The last search that listed a directory's entries: where its path led,
// the directory's stamp, and for each entry (in the order read) which host
// name its DOS name named, so that a name from the listing can be checked
// later against the directory as it is then. The naming is kept as hashes,
// not as the names: a large listing's names would cost as much as its rows.
struct Listing {
  DosPathParts Dir;
  std::vector<std::string> Steps;  // host paths along Dir, see HostPathSteps
  NamingStamp Stamp;               // of Steps.back(), before its names were read
  std::unique_ptr<PageArray<ListedEntry>> Entries;

  // Whether the entry listed as dosName was hostName's. A hash that falls
  // on another entry's by chance (about one in 2^64 per entry) says yes.
  bool WasNamed(std::string_view dosName, std::string_view hostName) const {
    DosForm form;
    if (!FormOfName(dosName, form)) return false;
    uint64_t wanted = NamingHash(DosFormHash(form), HostNameHash(hostName));
    return std::any_of(Entries->data(), Entries->data() + Entries->size(),
                       [wanted](const ListedEntry& entry) { return entry.Naming == wanted; });
  }

  // Whether an entry was listed as dosName. A name never listed passes by
  // chance about once in 2^32 per entry: in a directory unchanged since,
  // where this is asked, it names no entry then and now.
  bool WasListed(std::string_view dosName) const {
    DosForm form;
    if (!FormOfName(dosName, form)) return false;
    uint32_t wanted = DosNameHash(DosFormHash(form));
    return std::any_of(Entries->data(), Entries->data() + Entries->size(),
                       [wanted](const ListedEntry& entry) { return entry.DosName == wanted; });
  }
};

// Where the directory part of a search's or a path's text ends: after its
// last separator, after a lone drive, or 0 (the current directory).
size_t DirectoryPartEnd(std::string_view text) {
  size_t cut = text.find_last_of("\\/");
  if (cut != std::string_view::npos) return cut + 1;
  return text.size() >= 2 && text[1] == ':' ? 2 : 0;
}

std::unique_ptr<Listing>& LastListing() {
  static std::unique_ptr<Listing> listing;
  return listing;
}

std::string JoinedHostPath(std::string dir, std::string_view name) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += name;
  return dir;
}

}  // namespace

struct SearchRec::SearchState {
  ~SearchState() {
    if (DirFd >= 0) close(DirFd);
  }

  int DirFd = -1;
  std::vector<Found> First;  // ".", ".." or the label, before the entries
  size_t NextFirst = 0;
  // The entries in the host names' byte order, given back as they are read.
  std::unique_ptr<PageArray<DosForm>> Forms;
  std::vector<size_t> FoundBefore;        // entries reported before each piece of kReportPiece
  std::unique_ptr<KeepingPages> Keeping;  // for FindAll's readers
  std::unique_ptr<PageArray<EntryFacts>> Facts;
  size_t NextEntry = 0;
  size_t ReleasedBefore = 0;
};

namespace {

// Lists the directory of pathAndPattern's search with attr into progress
// (with "." and ".." first where they are found, if withDots; else, for
// FindAll, keeping pages in progress.Keeping) and makes it the last
// listing.
DosError StartSearch(ShortStr<> pathAndPattern, uint8_t attr, bool withDots,
                     SearchRec::SearchState& progress) {
  BeforeSlowWork();
  std::string_view text = pathAndPattern.view();
  // The directory keeps its separator, so that "C:\*.*" searches the root.
  size_t dirEnd = DirectoryPartEnd(text);
  ShortStr<> dirPath = text.substr(0, dirEnd);
  ShortStr<> pattern = text.substr(dirEnd);

  // A listing replaces the last one, also when it fails.
  if (attr != kAttrVolumeId) LastListing().reset();
  std::vector<std::string> steps;
  if (HostPathSteps(dirPath, PathUse::kExisting, steps) != 0) return kPathNotFound;
  const std::string hostDir = steps.back();
  // Before the open: a directory put in this one's place after it has
  // another inode than the one the names are read from.
  NamingStamp stamp;
  if (!StampOf(hostDir, stamp)) stamp = {};  // not settled: every check names again
  progress.DirFd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (progress.DirFd < 0) {
    EndIfOutOfMemory(errno);
    return kPathNotFound;
  }
  uint8_t drive = DriveOfPath(dirPath);
  struct stat st;

  if (attr == kAttrVolumeId) {
    std::string label = DriveLabel(drive);
    if (!label.empty() && MatchesPattern(LabelName(label), pattern) &&
        fstat(progress.DirFd, &st) == 0) {
      progress.First.push_back({kAttrVolumeId, PackHostTime(st.st_mtime), 0, LabelName(label)});
    }
  } else {
    std::unique_ptr<PageArray<ListedEntry>> entries;
    if (!ListEntries(progress.DirFd, attr, PatternForm(pattern), progress.Forms, progress.Facts,
                     entries, progress.FoundBefore, withDots ? nullptr : &progress.Keeping)) {
      return kPathNotFound;
    }
    LastListing().reset(new Listing{PartsOf(dirPath), std::move(steps), stamp, std::move(entries)});
    if (withDots && (attr & kAttrDirectory) && hostDir != DriveRoot(drive)) {
      for (const char* dots : {".", ".."}) {
        if (MatchesPattern(dots, pattern) && fstatat(progress.DirFd, dots, &st, 0) == 0) {
          progress.First.push_back(FoundOf(st, dots));
        }
      }
    }
  }
  return kNoError;
}

}  // namespace

DosError FindFirst(ShortStr<> pathAndPattern, uint8_t attr, SearchRec& rec) {
  rec.Progress.reset();
  auto progress = std::make_shared<SearchRec::SearchState>();
  DosError error = StartSearch(pathAndPattern, attr, true, *progress);
  if (error != kNoError) return error;
  rec.Progress = std::move(progress);
  return FindNext(rec);
}

// Which parts of found entries have been read, so that their memory is
// given back in long stretches: each giving back stops every thread of the
// process a moment (the host's page tables change), and the parts are read
// on many of them.
struct FoundEntries::Reading {
  explicit Reading(size_t parts) : Read(new std::atomic<bool>[parts]()) {}
  std::unique_ptr<std::atomic<bool>[]> Read;
  std::mutex Releasing;
  size_t ReadBefore = 0;      // every part before is read
  size_t ReleasedBefore = 0;  // the memory of every part before is given back
};

// Parts read between two givings back of their memory.
constexpr size_t kReleaseParts = 8;

FoundEntries::FoundEntries() : partStarts_{0} {}
FoundEntries::~FoundEntries() = default;

DosError FindAll(ShortStr<> pathAndPattern, uint8_t attr, FoundEntries& entries) {
  entries.entries_.reset();
  entries.keeping_.reset();
  entries.partStarts_ = {0};
  auto progress = std::make_shared<SearchRec::SearchState>();
  DosError error = StartSearch(pathAndPattern, attr, false, *progress);
  if (error != kNoError) return error;
  // A label search has no entries.
  if (!progress->Facts || progress->FoundBefore.back() == 0) return kNoMoreFiles;
  entries.partStarts_ = std::move(progress->FoundBefore);
  entries.keeping_ = std::move(progress->Keeping);
  entries.entries_ = std::move(progress);
  entries.reading_ = std::make_unique<FoundEntries::Reading>(entries.Parts());
  return kNoError;
}

size_t FoundEntries::size() const { return partStarts_.back(); }

size_t FoundEntries::Parts() const { return partStarts_.size() - 1; }

size_t FoundEntries::PartStart(size_t part) const { return partStarts_[part]; }

void FoundEntries::ReadPart(size_t part, const ReadRoutine& use) {
  SearchRec::SearchState& state = *entries_;
  size_t begin = part * kReportPiece;
  size_t end = std::min(begin + kReportPiece, state.Facts->size());
  SearchRec rec;
  for (size_t i = begin; i < end; ++i) {
    EntryFacts facts = (*state.Facts)[i];
    if (!facts.Found) continue;
    ReportEntry(rec, facts, (*state.Forms)[i]);
    use(rec);
  }
  Reading& reading = *reading_;
  reading.Read[part] = true;
  // Whichever reader finds the stretch long enough gives it back.
  std::unique_lock<std::mutex> lock(reading.Releasing, std::try_to_lock);
  if (!lock.owns_lock()) return;
  while (reading.ReadBefore < Parts() && reading.Read[reading.ReadBefore]) ++reading.ReadBefore;
  if (reading.ReadBefore - reading.ReleasedBefore < kReleaseParts && reading.ReadBefore < Parts()) {
    return;
  }
  size_t from = reading.ReleasedBefore * kReportPiece, to = reading.ReadBefore * kReportPiece;
  state.Forms->Release(from, to);
  state.Facts->Release(from, to);
  reading.ReleasedBefore = reading.ReadBefore;
  // Read whole: the pages still kept go back (a reader such as the picker
  // takes its heap memory before it reads).
  if (reading.ReadBefore == Parts()) keeping_.reset();
}

DosError FindNext(SearchRec& rec) {
  SearchRec::SearchState* progress = rec.Progress.get();
  if (!progress) return kNoMoreFiles;
  if (progress->NextFirst < progress->First.size()) {
    Report(rec, progress->First[progress->NextFirst++]);
    return kNoError;
  }
  // Without entries (a label search) the arrays are missing.
  size_t count = progress->Facts ? progress->Facts->size() : 0;
  while (progress->NextEntry < count) {
    size_t i = progress->NextEntry++;
    EntryFacts facts = (*progress->Facts)[i];
    if (!facts.Found) continue;
    ReportEntry(rec, facts, (*progress->Forms)[i]);
    // What was read is given back in steps, so that a long listing read
    // into a list costs no more than the list.
    if (i >= progress->ReleasedBefore + kReleaseStep) {
      progress->Forms->ReleaseBefore(i);
      progress->Facts->ReleaseBefore(i);
      progress->ReleasedBefore = i;
    }
    return kNoError;
  }
  rec.Progress.reset();
  return kNoMoreFiles;
}

namespace {

// How many of dosPath's first components are those of the listed
// directory; -1 when the path starts elsewhere.
int SharedComponents(const Listing& listing, const DosPathParts& path) {
  const DosPathParts& dir = listing.Dir;
  if (path.Drive != dir.Drive || path.FromRoot != dir.FromRoot) return -1;
  size_t shared = 0;
  while (shared < path.Components.size() && shared < dir.Components.size() &&
         path.Components[shared] == dir.Components[shared]) {
    ++shared;
  }
  return int(shared);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool NamesAsListed(ShortStr<> dosPath) {
  const Listing* listing = LastListing().get();
  if (listing == nullptr) return true;
  DosPathParts path = PartsOf(dosPath);
  const DosPathParts& dir = listing->Dir;
  int sharedOrNone = SharedComponents(*listing, path);
  if (sharedOrNone < 0) return true;
  size_t shared = size_t(sharedOrNone);
  bool isDir = shared == path.Components.size();
  bool isEntry = shared == dir.Components.size() && shared + 1 == path.Components.size();
  if (!isDir && !isEntry) return true;
  if (isEntry && UnchangedSince(listing->Steps.back(), listing->Stamp)) {
    // The directory's names are those listed, so the entry is named as
    // listed where the path still leads to the directory: no naming.
    std::vector<std::string> steps;
    if (HostPathSteps(dosPath.view().substr(0, DirectoryPartEnd(dosPath.view())),
                      PathUse::kExisting, steps) == kNoError &&
        steps.back() == listing->Steps.back()) {
      return listing->WasListed(path.Components.back());
    }
  }
  std::string now;
  if (HostPathOf(dosPath, PathUse::kExisting, now) != kNoError) return false;
  if (isDir) return now == listing->Steps[shared];
  const std::string inDir = JoinedHostPath(listing->Steps.back(), "");
  return now.size() > inDir.size() && now.compare(0, inDir.size(), inDir) == 0 &&
         listing->WasNamed(path.Components.back(), std::string_view(now).substr(inDir.size()));
}

ShortStr<> PathToListedNow(ShortStr<> dosPath) {
  const Listing* listing = LastListing().get();
  if (listing == nullptr) return dosPath;
  DosPathParts path = PartsOf(dosPath);
  if (SharedComponents(*listing, path) != int(path.Components.size())) return dosPath;
  // The components are found in the text as PartsOf finds them, after the
  // drive; each one named as listed is kept as typed.
  std::string text(dosPath.view());
  bool drive = text.size() >= 2 && text[1] == ':' && std::isalpha(uint8_t(text[0]));
  size_t end = drive ? 2 : 0;
  for (size_t i = 1; i <= path.Components.size(); ++i) {
    while (IsSeparator(text[end])) ++end;
    size_t begin = end;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    const std::string& component = path.Components[i - 1];
    if (component == "." || component == "..") continue;
    const std::string& listed = listing->Steps[i];
    std::string now;
    if (HostPathOf(ShortStr<>(text.substr(0, end)), PathUse::kExisting, now) == kNoError &&
        now == listed) {
      continue;
    }
    const std::string& parent = listing->Steps[i - 1];
    std::string hostName = listed.substr(JoinedHostPath(parent, "").size());
    ShortStr<12> dosName;
    if (DosNameOfEntry(parent, hostName, dosName) != NamingLookup::kFound) break;
    ShortStr<> renamed = LowerCase(ShortStr<>(dosName.view()));
    text.replace(begin, end - begin, renamed.view());
    end = begin + renamed.size();
  }
  return text.size() <= size_t(ShortStr<>::kCapacity) ? ShortStr<>(text) : dosPath;
}
