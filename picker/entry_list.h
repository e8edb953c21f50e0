// The picker's lists: singly linked chains of rows taken from the heap once
// and then recycled from scan to scan, never given back.
#ifndef PICKER_ENTRY_LIST_H_
#define PICKER_ENTRY_LIST_H_

#include <cstddef>
#include <cstdint>

#include "strutil/short_str.h"

// 32 bytes: the date-time is kept packed and becomes text when its row is
// drawn, which takes two rows' worth of heap less than the text would.
struct EntryNode {
  ShortStr<12> Name;  // lower-case file or directory name, "..", or a drive text
  int32_t Time;       // a file's DOS packed date-time of the last write; 0 otherwise
  int32_t Value;      // a file's size, a drive's free bytes, 0 for a directory
  EntryNode* Next;
};

// The first node of a chain; nullptr for an empty list.
using EntryList = EntryNode*;

extern EntryList FileList;
extern EntryList PathList;
extern EntryList DriveList;
extern EntryList FreeNodes;  // nodes in no list, reused first

// Free heap below which no new node is taken from the heap.
constexpr int32_t kHeapReserve = 10240;

// A node for a new row: the first of FreeNodes, else a new one from the heap
// while at least kHeapReserve bytes are free, else nullptr.
EntryNode* TakeNode();

// Nodes for up to `most` new rows, as that many TakeNode calls would take
// them, but all of one kind: free nodes, each the Next of the one before
// (fromHeap false), or nodes side by side new from the heap, which are not
// made (their memory is left untouched, its pages first written where the
// rows are filled with placement new). Returns the first and sets count;
// nullptr when TakeNode would return nullptr (or most is 0).
EntryNode* TakeNodes(size_t most, size_t& count, bool& fromHeap);

// Writes "out of memory" at the top-left corner: what a row without a node
// leaves on the screen.
void ShowOutOfMemory();

// Puts a new row in front of the list (name cut to 12). Without a node it
// shows "out of memory" and returns false.
bool AddEntry(EntryList& list, const ShortStr<12>& name, int32_t time, int32_t value);

// Hands the list's nodes, in order, to the end of FreeNodes; the list
// becomes empty.
void RecycleList(EntryList& list);

// Sorts ascending by name as byte strings; rows with equal names end up in
// the reverse of their order before the sort.
void SortByName(EntryList& list);

// The nodes of chain relinked in ascending order by name; rows with equal
// names keep their order. Fastest on rows that come in long sorted runs.
EntryNode* SortedChain(EntryNode* chain);

// The node of the chain from start whose Next is target; nullptr when there
// is none (so for the first node). For target nullptr: the last node.
EntryNode* FindPredecessor(EntryNode* target, EntryNode* start);

// Move a list cursor count rows on or back, stopping at the list's ends.
// Counts of 0 or less, and empty cursors, move nothing; a cursor that is not
// on the list does not move back. Stepping back takes time in proportion to
// the count, not to the list: the first step back on a list (after the
// scan that built it) walks it once and keeps a mark every few rows.
void StepForward(EntryNode*& cursor, int16_t count);
void StepBack(EntryNode*& cursor, EntryList list, int16_t count);

// The list's last node (nullptr for an empty list), from the same marks.
EntryNode* LastRow(EntryList list);

#endif  // PICKER_ENTRY_LIST_H_
