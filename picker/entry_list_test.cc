#include "picker/entry_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "picker/picker_test_support.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/screen.h"
#include "platform/test_hooks.h"

namespace {

using EntryListTest = PickerTest;

// A list holding names front first; each row's Value is its position.
EntryList MakeList(const std::vector<std::string>& names) {
  EntryList list = nullptr;
  for (int i = int(names.size()) - 1; i >= 0; --i) {
    EXPECT_TRUE(AddEntry(list, std::string_view(names[i]), 0, i));
  }
  return list;
}

std::vector<EntryNode*> Nodes(EntryList list) {
  std::vector<EntryNode*> nodes;
  for (EntryNode* node = list; node != nullptr; node = node->Next) nodes.push_back(node);
  return nodes;
}

std::vector<std::string> Names(EntryList list) {
  std::vector<std::string> names;
  for (EntryNode* node : Nodes(list)) names.push_back(node->Name.str());
  return names;
}

std::vector<int32_t> Values(EntryList list) {
  std::vector<int32_t> values;
  for (EntryNode* node : Nodes(list)) values.push_back(node->Value);
  return values;
}

TEST_F(EntryListTest, AddEntryPutsRowsInFrontAndCutsTheName) {
  EntryList list = nullptr;
  ASSERT_TRUE(AddEntry(list, "a", 0, 1));
  ASSERT_TRUE(AddEntry(list, "b", 0, 2));
  ASSERT_TRUE(AddEntry(list, "abcdefghijklm", 0x2042486B, -5));
  EXPECT_EQ(Names(list), (std::vector<std::string>{"abcdefghijkl", "b", "a"}));
  EXPECT_EQ(list->Time, 0x2042486B);
  EXPECT_EQ(list->Next->Time, 0);
  EXPECT_EQ(Values(list), (std::vector<int32_t>{-5, 2, 1}));
}

TEST_F(EntryListTest, SortByNameOrdersBytesAscendingShorterFirstEqualNamesReversed) {
  struct Case {
    std::vector<std::string> Names;  // front first; Value is the position
    std::vector<std::string> SortedNames;
    std::vector<int32_t> SortedValues;
  };
  const Case cases[] = {
      {{}, {}, {}},
      {{"b", "a", "c"}, {"a", "b", "c"}, {1, 0, 2}},
      {{"abc", "ab"}, {"ab", "abc"}, {1, 0}},
      {{"x", "x"}, {"x", "x"}, {1, 0}},
      {{"x", "a", "x", "x"}, {"a", "x", "x", "x"}, {1, 3, 2, 0}},
      // "." before the digits, the digits before "_", "_" before the letters.
      {{"a", "_", "1", "."}, {".", "1", "_", "a"}, {3, 2, 1, 0}},
      // Bytes above 127 are unsigned: after every ASCII letter.
      {{"\x82t", "z", "\xff", "\x82"}, {"z", "\x82", "\x82t", "\xff"}, {1, 3, 0, 2}},
  };
  for (const Case& c : cases) {
    EntryList list = MakeList(c.Names);
    SortByName(list);
    EXPECT_EQ(Names(list), c.SortedNames);
    EXPECT_EQ(Values(list), c.SortedValues);
  }
}

// The order SortByName must give, by its definition: take the greatest name
// (the frontmost of equals) and put it in front of the result, until the
// list is empty.
std::vector<EntryNode*> SelectionSorted(std::vector<EntryNode*> rest) {
  std::vector<EntryNode*> result;
  while (!rest.empty()) {
    size_t greatest = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[greatest]->Name < rest[i]->Name) greatest = i;
    }
    result.insert(result.begin(), rest[greatest]);
    rest.erase(rest.begin() + greatest);
  }
  return result;
}

TEST_F(EntryListTest, SortByNameGivesTheSelectionOrderOnListsWithManyEqualNames) {
  std::mt19937 random(12345);
  const std::vector<std::string> alphabet = {"", "a", "ab", "b", "\x80", "a\xe9", "_"};
  for (int size : {1, 2, 3, 7, 64, 301}) {
    std::vector<std::string> names;
    for (int i = 0; i < size; ++i) names.push_back(alphabet[random() % alphabet.size()]);
    EntryList list = MakeList(names);
    std::vector<EntryNode*> expected = SelectionSorted(Nodes(list));
    SortByName(list);
    EXPECT_EQ(Nodes(list), expected) << "size " << size;
    RecycleList(list);
  }
}

TEST_F(EntryListTest, RecycledNodesJoinTheEndOfFreeNodesAndAreReusedOldestFirst) {
  EntryList list = MakeList({"a", "b", "c"});
  const std::vector<EntryNode*> old = Nodes(list);

  EntryList empty = nullptr;
  RecycleList(empty);
  EXPECT_EQ(FreeNodes, nullptr);

  RecycleList(list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(Nodes(FreeNodes), old);

  EntryList fresh = nullptr;
  ASSERT_TRUE(AddEntry(fresh, "y", 0, 7));
  ASSERT_TRUE(AddEntry(fresh, "z", 0, 8));
  EXPECT_EQ(Nodes(fresh), (std::vector<EntryNode*>{old[1], old[0]}));
  EXPECT_EQ(Names(fresh), (std::vector<std::string>{"z", "y"}));
  EXPECT_EQ(fresh->Time, 0);
  EXPECT_EQ(Nodes(FreeNodes), (std::vector<EntryNode*>{old[2]}));

  RecycleList(empty);
  EXPECT_EQ(Nodes(FreeNodes), (std::vector<EntryNode*>{old[2]}));
  RecycleList(fresh);
  EXPECT_EQ(Nodes(FreeNodes), (std::vector<EntryNode*>{old[2], old[1], old[0]}));
}

TEST_F(EntryListTest, TakeNodeReusesFreeNodesEvenWhenTheHeapIsBelowTheReserve) {
  EntryList list = MakeList({"a"});
  EntryNode* node = list;
  RecycleList(list);
  SetHeapSize(100);
  EXPECT_EQ(TakeNode(), node);
  EXPECT_EQ(FreeNodes, nullptr);
  EXPECT_EQ(TakeNode(), nullptr);
}

TEST_F(EntryListTest, NodesComeFromTheHeapOnlyWhileTheReserveIsFree) {
  SetHeapSize(kHeapReserve + 40 * sizeof(EntryNode));
  SetTextAttr(0x1E);
  GotoXY(40, 12);
  int added = 0;
  bool wasAdded = true;
  while (wasAdded) {
    const int32_t freeBefore = MemAvail();
    wasAdded = AddEntry(FileList, "f", 0, added);
    EXPECT_EQ(wasAdded, freeBefore >= kHeapReserve) << "free " << freeBefore;
    added += wasAdded;
  }
  EXPECT_GE(added, 30);
  EXPECT_EQ(int(Nodes(FileList).size()), added);
  EXPECT_EQ(FileList->Value, added - 1);

  // The message stands at the top left in the current attribute, and the
  // line break leaves the cursor at the start of row 2.
  EXPECT_EQ(ScreenRowText(1), "out of memory" + std::string(67, ' '));
  for (int column = 1; column <= 13; ++column) EXPECT_EQ(ScreenCell(column, 1).Attr, 0x1E);
  EXPECT_EQ(ScreenCell(14, 1).Attr, 7);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 2);
}

TEST_F(EntryListTest, FindPredecessorWalksFromStart) {
  EntryList list = MakeList({"a", "b", "c"});
  const std::vector<EntryNode*> nodes = Nodes(list);
  EXPECT_EQ(FindPredecessor(nodes[0], list), nullptr);
  EXPECT_EQ(FindPredecessor(nodes[1], list), nodes[0]);
  EXPECT_EQ(FindPredecessor(nodes[2], list), nodes[1]);
  EXPECT_EQ(FindPredecessor(nullptr, list), nodes[2]);
  EXPECT_EQ(FindPredecessor(nodes[1], nodes[1]), nullptr);
  EXPECT_EQ(FindPredecessor(nullptr, nullptr), nullptr);
}

TEST_F(EntryListTest, StepsStopAtTheListEnds) {
  std::vector<std::string> names;
  for (int i = 1; i <= 12; ++i) names.push_back("row" + std::to_string(i));
  EntryList list = MakeList(names);
  const std::vector<EntryNode*> rows = Nodes(list);
  struct Case {
    int From;  // 1-based row
    bool Forward;
    int16_t Count;
    int To;
  };
  const Case cases[] = {
      {10, true, 15, 12},   {3, false, 7, 1},      {1, true, 1, 2},    {5, false, 2, 3},
      {12, true, 1, 12},    {1, false, 1, 1},      {6, true, 0, 6},    {6, false, 0, 6},
      {6, true, -3, 6},     {6, false, -3, 6},     {1, true, 11, 12},  {12, false, 11, 1},
      {4, true, 32767, 12}, {12, false, 32767, 1}, {12, false, 1, 11}, {7, false, 6, 1},
      {7, false, 5, 2},
  };
  for (const Case& c : cases) {
    EntryNode* cursor = rows[c.From - 1];
    if (c.Forward) {
      StepForward(cursor, c.Count);
    } else {
      StepBack(cursor, list, c.Count);
    }
    EXPECT_EQ(cursor, rows[c.To - 1])
        << "from " << c.From << (c.Forward ? " forward " : " back ") << c.Count;
  }

  // A cursor that is not on the list has no predecessor there.
  EntryNode* elsewhere = rows[5];
  StepBack(elsewhere, rows[7], 2);
  EXPECT_EQ(elsewhere, rows[5]);

  EntryNode* emptyCursor = nullptr;
  StepForward(emptyCursor, 3);
  EXPECT_EQ(emptyCursor, nullptr);
  StepBack(emptyCursor, nullptr, 3);
  EXPECT_EQ(emptyCursor, nullptr);
}

}  // namespace

// Counts steps back one predecessor at a time, as the dialog's keys are
// defined: the reference for lists longer than the stepping's marks.
EntryNode* StepBackOneByOne(EntryNode* cursor, EntryList list, int count) {
  for (int step = 0; step < count; ++step) {
    EntryNode* previous = FindPredecessor(cursor, list);
    if (previous == nullptr) break;
    cursor = previous;
  }
  return cursor;
}

TEST_F(EntryListTest, LongListsStepBackAndFindTheirLastRowAsTheyAreNow) {
  // Lists of several hundred rows, stepped back from every row by counts
  // around a page and across many rows: the list as built, then its nodes
  // recycled into a shorter list in another order (whose first node is the
  // old first node), then with a row put in front; the stepping must see
  // each list as it is now.
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("row" + std::to_string(i));
  EntryList list = MakeList(names);
  for (int pass = 0; pass < 3; ++pass) {
    const std::vector<EntryNode*> rows = Nodes(list);
    EXPECT_EQ(LastRow(list), rows.back()) << "pass " << pass;
    for (size_t from = 0; from < rows.size(); ++from) {
      for (int16_t count : {1, 7, 15, 63, 64, 65, 200, 32767}) {
        EntryNode* cursor = rows[from];
        StepBack(cursor, list, count);
        ASSERT_EQ(cursor, StepBackOneByOne(rows[from], list, count))
            << "pass " << pass << " from " << from << " back " << count;
      }
    }
    // A cursor before the list's first node in the same chain stays.
    EntryNode* before = rows[100];
    StepBack(before, rows[130], 5);
    EXPECT_EQ(before, rows[100]);

    if (pass == 0) {
      EntryNode* first = list;
      RecycleList(list);
      std::vector<std::string> others(names.rbegin() + 120, names.rend());
      list = MakeList(others);
      SortByName(list);
      ASSERT_EQ(list, first);
    } else {
      ASSERT_TRUE(AddEntry(list, "..", 0, 0));
    }
  }
  EXPECT_EQ(LastRow(nullptr), nullptr);
}
