#include "picker/directory_scan.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "picker/entry_list.h"
#include "picker/picker_settings.h"
#include "picker/text_windows.h"
#include "platform/dir_search.h"
#include "platform/dos_time.h"
#include "platform/drives.h"
#include "platform/parallel_work.h"
#include "strutil/string_routines.h"

namespace {

// The nodes of a run of rows from one place on: side by side in the heap,
// or a chain of free nodes, each the Next of the one before.
struct NodeRun {
  size_t First;  // the place of the run's first row
  EntryNode* Node;
  bool Chained;
};

// Takes a node for each of the entries' rows, in their order, as AddEntry
// would one by one: the free nodes first, then the heap's. A run starts at
// each part's first place, so that parts can be filled side by side.
// Returns how many rows got a node: fewer only when memory ran out, which
// is then shown.
size_t NodesForRows(const FoundEntries& entries, std::vector<NodeRun>& runs) {
  size_t place = 0;
  for (size_t part = 0; part < entries.Parts(); ++part) {
    size_t end = entries.PartStart(part + 1);
    while (place < end) {
      size_t count;
      bool fromHeap;
      EntryNode* node = TakeNodes(end - place, count, fromHeap);
      if (node == nullptr) {
        ShowOutOfMemory();
        return place;
      }
      runs.push_back({place, node, !fromHeap});
      place += count;
    }
  }
  return place;
}

// A chain of rows with its last node, or empty.
struct Chain {
  EntryNode* First = nullptr;
  EntryNode* Last = nullptr;

  void Append(EntryNode* node) {
    (First == nullptr ? First : Last->Next) = node;
    Last = node;
  }
  void Append(const Chain& chain) {
    if (chain.First == nullptr) return;
    (First == nullptr ? First : Last->Next) = chain.First;
    Last = chain.Last;
  }
};

enum RowKind { kFileRow, kPathRow, kRowKinds };

// The rows are sorted in ranges of names of about this many rows, side by
// side; the ranges come from a sample of the names.
constexpr size_t kRangeRows = 16384;
constexpr size_t kMaxRanges = 64;
constexpr size_t kSamplesPerRange = 16;
// A thread is given at least this many of the search's parts at a time, so
// that a small directory's rows are built on the caller's thread alone.
constexpr size_t kPartsPerJob = 4;

// Fills FileList and PathList with the rows of the first `rows` entries,
// whose nodes are in runs, each list sorted by name as SortByName sorts
// it. Part by part on several threads: the rows filled and linked in their
// order, then split into the ranges of names, and each range sorted.
void BuildRows(FoundEntries& entries, size_t rows, const std::vector<NodeRun>& runs) {
  size_t ranges = std::clamp<size_t>(rows / kRangeRows, 1, kMaxRanges);
  size_t sampleStep = std::max<size_t>(rows / (ranges * kSamplesPerRange), 1);
  std::vector<ShortStr<12>> samples((rows + sampleStep - 1) / sampleStep);
  size_t parts = entries.Parts();
  std::vector<Chain> partRows(parts * kRowKinds);
  auto fill = [&](size_t part) {
    size_t place = entries.PartStart(part);
    if (place >= rows) return;
    size_t run = size_t(std::upper_bound(runs.begin(), runs.end(), place,
                                         [](size_t at, const NodeRun& r) { return at < r.First; }) -
                        runs.begin()) -
                 1;
    EntryNode* node = nullptr;
    EntryNode* nextFree = nullptr;
    Chain* chains = &partRows[part * kRowKinds];
    entries.ReadPart(part, [&](const SearchRec& entry) {
      if (place >= rows) return;
      if (run + 1 < runs.size() && runs[run + 1].First == place) ++run;
      if (runs[run].First == place) {
        node = runs[run].Node;
      } else {
        node = runs[run].Chained ? nextFree : node + 1;
      }
      // A free node's Next leads on to the next one; a new node is not
      // read before it is written.
      if (runs[run].Chained) nextFree = node->Next;
      bool isPath = (entry.Attr & kAttrDirectory) != 0;
      new (node) EntryNode{LowerCase(entry.Name), isPath ? 0 : entry.Time, isPath ? 0 : entry.Size,
                           nullptr};
      chains[isPath ? kPathRow : kFileRow].Append(node);
      if (place % sampleStep == 0) samples[place / sampleStep] = node->Name;
      ++place;
    });
    for (int kind = 0; kind < kRowKinds; ++kind) {
      if (chains[kind].Last != nullptr) chains[kind].Last->Next = nullptr;
    }
  };
  InPieces(parts, kPartsPerJob, [&](size_t begin, size_t end) {
    for (size_t part = begin; part < end; ++part) fill(part);
  });
  // A range holds the names from its splitter (the first range's from the
  // lowest) to the next one's.
  std::sort(samples.begin(), samples.end());
  std::vector<ShortStr<12>> splitters;
  for (size_t r = 1; r < ranges; ++r) splitters.push_back(samples[r * samples.size() / ranges]);
  std::vector<Chain> rangeRows(parts * kRowKinds * ranges);
  auto split = [&](size_t chain) {
    Chain* inRange = &rangeRows[chain * ranges];
    size_t range = 0;
    for (EntryNode *node = partRows[chain].First, *next; node != nullptr; node = next) {
      next = node->Next;
      // Neighbouring rows mostly fall in the same range.
      if ((range > 0 && node->Name < splitters[range - 1]) ||
          (range < splitters.size() && !(node->Name < splitters[range]))) {
        range = size_t(std::upper_bound(splitters.begin(), splitters.end(), node->Name) -
                       splitters.begin());
      }
      inRange[range].Append(node);
    }
    for (size_t r = 0; r < ranges; ++r) {
      if (inRange[r].Last != nullptr) inRange[r].Last->Next = nullptr;
    }
  };
  InPieces(parts * kRowKinds, kPartsPerJob * kRowKinds, [&](size_t begin, size_t end) {
    for (size_t chain = begin; chain < end; ++chain) split(chain);
  });
  // Each range's rows in their order, part after part, then sorted: a sort
  // that keeps equal names in their order keeps them in the entries'.
  std::vector<Chain> sorted(kRowKinds * ranges);
  auto sortRange = [&](size_t at) {
    size_t kind = at / ranges, range = at % ranges;
    Chain whole;
    for (size_t part = 0; part < parts; ++part) {
      whole.Append(rangeRows[(part * kRowKinds + kind) * ranges + range]);
    }
    if (whole.First == nullptr) return;
    whole.Last->Next = nullptr;
    Chain& result = sorted[at];
    result.First = SortedChain(whole.First);
    for (result.Last = result.First; result.Last->Next != nullptr;) result.Last = result.Last->Next;
  };
  // A single range of each kind: one thread for both.
  InPieces(kRowKinds * ranges, ranges == 1 ? kRowKinds : 1, [&](size_t begin, size_t end) {
    for (size_t at = begin; at < end; ++at) sortRange(at);
  });
  for (int kind = 0; kind < kRowKinds; ++kind) {
    Chain list;
    for (size_t range = 0; range < ranges; ++range) list.Append(sorted[kind * ranges + range]);
    if (list.Last != nullptr) list.Last->Next = nullptr;
    (kind == kFileRow ? FileList : PathList) = list.First;
  }
}

}  // namespace

void ScanDirectory() {
  PickerSettingsRecord& s = PickerSettings;
  ShowMessageBox(10, 10, "Searching directory...");
  RecycleList(FileList);
  RecycleList(PathList);
  // The last scan's entries are given back by the next scan's search, not
  // here: unmapping their memory (with its TLB shootdown over every thread
  // that touched it, 0.3 ms and more) would hold up the frame that shows
  // the rows. Never destroyed, as the end of the process needs no order.
  static FoundEntries& entries = *new FoundEntries;
  if (FindAll(WithBackslash(s.CurrentDir) + s.Pattern, kAttrDirectory, entries) == 0) {
    std::vector<NodeRun> runs;
    size_t rows = NodesForRows(entries, runs);
    BuildRows(entries, rows, runs);
  }
  // Added last and so in front: the way up is always the first Path row.
  if (RightChars(s.CurrentDir, 2) != ":\\") AddEntry(PathList, "..", 0, 0);
  CloseMessageBox();
}

bool ScanFits(ShortStr<> dir) {
  int length = dir.size() + (dir.empty() || dir.back() == '\\' ? 0 : 1);
  return length + PickerSettings.Pattern.size() <= ShortStr<>::kCapacity;
}

void ScanDrives() {
  ShowMessageBox(10, 10, "Finding valid drives...");
  RecycleList(DriveList);
  ShortStr<> letters = UpperCase(PickerSettings.DriveLetters);
  // From Z down: every row goes in front, so the list ends up A to Z.
  for (uint8_t drive = 26; drive >= 1; --drive) {
    char letter = char(64 + drive);
    if (letters.view().find(letter) == std::string_view::npos) continue;
    int32_t freeBytes = DiskFree(drive);
    if (freeBytes < 0) continue;
    ShortStr<> row = ShortStr<>() + letter + ':';
    SearchRec label;
    if (FindFirst(row + "\\*.*", kAttrVolumeId, label) == 0) {
      row = row + ' ' + LowerCase(VolumeLabelText(label.Name));
    }
    if (!AddEntry(DriveList, row, 0, freeBytes)) break;
  }
  CloseMessageBox();
}

ShortStr<> ParentPath(ShortStr<> path) {
  if (CountChar('\\', WithBackslash(path)) <= 1) return path;
  int lastBackslash = int(path.view().rfind('\\'));
  path.Truncate(lastBackslash);
  // The parent of a first-level directory is the root, with its backslash:
  // c:\work gives c:\, and \work gives \ rather than an empty text.
  if (path.empty() || path.back() == ':') path.Append('\\');
  return path;
}

// Every file row drawn takes one: the parts are appended to one text, rather
// than joined by + into a new whole text for each part.
ShortStr<> FormatStamp(int32_t stamp) {
  DateTime t = UnpackTime(stamp);
  ShortStr<> text = IntToText(t.Year);
  const std::pair<char, uint16_t> parts[] = {
      {'-', t.Month}, {'-', t.Day}, {' ', t.Hour}, {':', t.Min}};
  for (auto [separator, value] : parts) {
    text.Append(separator);
    text.Append(TwoDigits(value).view());
  }
  return text;
}

ShortStr<> TwoDigits(int16_t n) {
  ShortStr<> digits;
  digits.Append(char('0' + n / 10));
  digits.Append(char('0' + n % 10));
  return digits;
}

ShortStr<> VolumeLabelText(ShortStr<> label) {
  label.Erase(8, 1);
  return label;
}
