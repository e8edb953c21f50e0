#include "picker/entry_list.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/heap.h"

EntryList FileList = nullptr;
EntryList PathList = nullptr;
EntryList DriveList = nullptr;
EntryList FreeNodes = nullptr;

namespace {

// Marks on a list for stepping back: every kMarkSpan-th row from its first
// and its last row, each with its row number. A list's nodes are linked by
// its scan and then only read until the next scan, whose first node taken,
// sort or recycling drops the marks of every list.
constexpr int32_t kMarkSpan = 64;

struct ListMarks {
  EntryNode* First;                                     // the list's first node
  std::vector<EntryNode*> Marks;                        // row 0, kMarkSpan, ..., and the last
  std::vector<std::pair<EntryNode*, int32_t>> PlaceOf;  // the marks by node, with their rows
};

// The marks of the lists stepped back on since the lists last changed.
std::vector<ListMarks> MarkedLists;

ListMarks MarksOf(EntryList list) {
  ListMarks marks{list, {}, {}};
  int32_t row = 0;
  for (EntryNode* node = list; node != nullptr; node = node->Next, ++row) {
    if (row % kMarkSpan == 0 || node->Next == nullptr) {
      marks.Marks.push_back(node);
      marks.PlaceOf.emplace_back(node, row);
    }
  }
  std::sort(marks.PlaceOf.begin(), marks.PlaceOf.end());
  return marks;
}

const ListMarks& MarkedList(EntryList list) {
  for (const ListMarks& marks : MarkedLists) {
    if (marks.First == list) return marks;
  }
  MarkedLists.push_back(MarksOf(list));
  return MarkedLists.back();
}

// The row of node on the list; false when the node is not on it (a node
// before the list's first in the same chain gets a negative row). The walk
// to the next mark is at most kMarkSpan rows.
bool PlaceOnList(const ListMarks& marks, EntryNode* node, int32_t& place) {
  for (int32_t ahead = 0; node != nullptr; node = node->Next, ++ahead) {
    auto at = std::lower_bound(marks.PlaceOf.begin(), marks.PlaceOf.end(),
                               std::pair<EntryNode*, int32_t>(node, 0));
    if (at != marks.PlaceOf.end() && at->first == node) {
      place = at->second - ahead;
      return place >= 0;
    }
  }
  return false;
}

EntryNode* Walk(EntryNode* node, int32_t rows) {
  for (; rows > 0; --rows) node = node->Next;
  return node;
}

}  // namespace

EntryNode* TakeNode() {
  MarkedLists.clear();
  if (FreeNodes != nullptr) {
    EntryNode* node = FreeNodes;
    FreeNodes = node->Next;
    return node;
  }
  if (MemAvail() < kHeapReserve) return nullptr;
  return new (HeapNew(sizeof(EntryNode))) EntryNode;
}

EntryNode* TakeNodes(size_t most, size_t& count, bool& fromHeap) {
  MarkedLists.clear();
  count = 0;
  fromHeap = FreeNodes == nullptr;
  if (most == 0) return nullptr;
  if (!fromHeap) {
    EntryNode* first = FreeNodes;
    for (; count < most && FreeNodes != nullptr; ++count) FreeNodes = FreeNodes->Next;
    return first;
  }
  return static_cast<EntryNode*>(HeapNewRun(sizeof(EntryNode), most, kHeapReserve, count));
}

void ShowOutOfMemory() {
  GotoXY(1, 1);
  ConsoleWriteLine("out of memory");
}

bool AddEntry(EntryList& list, const ShortStr<12>& name, int32_t time, int32_t value) {
  EntryNode* node = TakeNode();
  if (node == nullptr) {
    ShowOutOfMemory();
    return false;
  }
  node->Name = name;
  node->Time = time;
  node->Value = value;
  node->Next = list;
  list = node;
  return true;
}

void RecycleList(EntryList& list) {
  MarkedLists.clear();
  if (FreeNodes == nullptr) {
    FreeNodes = list;
  } else {
    EntryNode* last = FreeNodes;
    while (last->Next != nullptr) last = last->Next;
    last->Next = list;
  }
  list = nullptr;
}

namespace {

// A chain of rows in ascending order (equal names allowed).
struct Run {
  EntryNode* First;
  EntryNode* Last;
};

// Detaches the run at the front of chain, which moves on past it.
Run TakeRun(EntryNode*& chain) {
  Run run{chain, chain};
  while (run.Last->Next != nullptr && !(run.Last->Next->Name < run.Last->Name)) {
    run.Last = run.Last->Next;
  }
  chain = run.Last->Next;
  run.Last->Next = nullptr;
  return run;
}

// Links the rows of two runs, merged by name, at tail; of equal names, the
// rows of first come before those of second, so the merge is stable.
// Returns where the next rows go.
EntryNode** MergeAt(EntryNode** tail, Run first, Run second) {
  EntryNode* a = first.First;
  EntryNode* b = second.First;
  while (a != nullptr && b != nullptr) {
    if (b->Name < a->Name) {
      *tail = b;
      b = b->Next;
    } else {
      *tail = a;
      a = a->Next;
    }
    tail = &(*tail)->Next;
  }
  *tail = a != nullptr ? a : b;
  return &(a != nullptr ? first.Last : second.Last)->Next;
}

// Merges neighbouring runs of chain, pass after pass, until one is left (a
// natural merge sort). A scan's rows come in long runs (a directory's
// aliases are numbered in the host names' order), so a few passes sort
// them; any order takes log2(rows) passes at most.
EntryNode* MergeRuns(EntryNode* chain) {
  for (;;) {
    EntryNode* merged = nullptr;
    EntryNode** tail = &merged;
    int32_t merges = 0;
    while (chain != nullptr) {
      Run first = TakeRun(chain);
      Run second = chain != nullptr ? TakeRun(chain) : Run{nullptr, nullptr};
      tail = MergeAt(tail, first, second);
      ++merges;
    }
    if (merges <= 1) return merged;
    chain = merged;
  }
}

}  // namespace

// Repeatedly taking the greatest name (the frontmost of equals) and putting
// it in front gives ascending names with equal names in reverse order. A
// stable merge sort of the reversed chain gives the same order in
// n log n time at most, which directories of many thousand files need.
void SortByName(EntryList& list) {
  MarkedLists.clear();
  EntryNode* reversed = nullptr;
  while (list != nullptr) {
    EntryNode* node = list;
    list = node->Next;
    node->Next = reversed;
    reversed = node;
  }
  list = SortedChain(reversed);
}

EntryNode* SortedChain(EntryNode* chain) { return chain != nullptr ? MergeRuns(chain) : nullptr; }

EntryNode* FindPredecessor(EntryNode* target, EntryNode* start) {
  for (EntryNode* node = start; node != nullptr; node = node->Next) {
    if (node->Next == target) return node;
  }
  return nullptr;
}

void StepForward(EntryNode*& cursor, int16_t count) {
  for (int16_t step = 0; step < count && cursor != nullptr && cursor->Next != nullptr; ++step) {
    cursor = cursor->Next;
  }
}

// The marks give the cursor's row and a node at most kMarkSpan rows before
// the row count steps back.
void StepBack(EntryNode*& cursor, EntryList list, int16_t count) {
  // The predecessor of no node would be the last one: an empty cursor stays.
  if (cursor == nullptr || count <= 0 || list == nullptr) return;
  const ListMarks& marks = MarkedList(list);
  int32_t place;
  if (!PlaceOnList(marks, cursor, place)) return;
  int32_t target = std::max(place - count, 0);
  cursor = Walk(marks.Marks[target / kMarkSpan], target % kMarkSpan);
}

EntryNode* LastRow(EntryList list) {
  return list == nullptr ? nullptr : MarkedList(list).Marks.back();
}
