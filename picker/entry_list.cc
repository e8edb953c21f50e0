#include "picker/entry_list.h"

#include <new>

#include "platform/console.h"
#include "platform/heap.h"

EntryList FileList = nullptr;
EntryList PathList = nullptr;
EntryList DriveList = nullptr;
EntryList FreeNodes = nullptr;

EntryNode* TakeNode() {
  if (FreeNodes != nullptr) {
    EntryNode* node = FreeNodes;
    FreeNodes = node->Next;
    return node;
  }
  if (MemAvail() < kHeapReserve) return nullptr;
  return new (HeapNew(sizeof(EntryNode))) EntryNode;
}

bool AddEntry(EntryList& list, ShortStr<> name, ShortStr<> info, int32_t value) {
  EntryNode* node = TakeNode();
  if (node == nullptr) {
    GotoXY(1, 1);
    ConsoleWriteLine("out of memory");
    return false;
  }
  node->Name = name;
  node->Info = info;
  node->Value = value;
  node->Next = list;
  list = node;
  return true;
}

void RecycleList(EntryList& list) {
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

// Joins two chains sorted by name into one; of equal names, the rows of
// first come before those of second, so the merge is stable.
EntryNode* MergeByName(EntryNode* first, EntryNode* second) {
  EntryNode* merged = nullptr;
  EntryNode** tail = &merged;
  while (first != nullptr && second != nullptr) {
    if (second->Name < first->Name) {
      *tail = second;
      second = second->Next;
    } else {
      *tail = first;
      first = first->Next;
    }
    tail = &(*tail)->Next;
  }
  *tail = first != nullptr ? first : second;
  return merged;
}

// Detaches the first count (at least 1) nodes of chain, which moves on past
// them, and returns them sorted. The recursion is only log2(count) deep.
EntryNode* SortFirstRows(EntryNode*& chain, int32_t count) {
  if (count == 1) {
    EntryNode* node = chain;
    chain = node->Next;
    node->Next = nullptr;
    return node;
  }
  int32_t half = count / 2;
  EntryNode* front = SortFirstRows(chain, half);
  EntryNode* back = SortFirstRows(chain, count - half);
  return MergeByName(front, back);
}

}  // namespace

// Repeatedly taking the greatest name (the frontmost of equals) and putting
// it in front gives ascending names with equal names in reverse order. A
// stable merge sort of the reversed chain gives the same order in
// n log n time, which directories of many thousand files need.
void SortByName(EntryList& list) {
  EntryNode* reversed = nullptr;
  int32_t count = 0;
  while (list != nullptr) {
    EntryNode* node = list;
    list = node->Next;
    node->Next = reversed;
    reversed = node;
    ++count;
  }
  if (count > 0) list = SortFirstRows(reversed, count);
}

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

// One walk from the front instead of one per step: a lead goes count rows
// ahead of a trailing pointer, and when the lead meets the cursor the
// trailing pointer stands count rows before it (or at the first row).
void StepBack(EntryNode*& cursor, EntryList list, int16_t count) {
  // The predecessor of no node would be the last one: an empty cursor stays.
  if (cursor == nullptr || count <= 0) return;
  EntryNode* lead = list;
  for (int16_t ahead = 0; ahead < count && lead != cursor; ++ahead) {
    if (lead == nullptr) return;  // a cursor not on the list has no predecessor
    lead = lead->Next;
  }
  EntryNode* trail = list;
  while (lead != cursor) {
    if (lead == nullptr) return;
    lead = lead->Next;
    trail = trail->Next;
  }
  cursor = trail;
}
