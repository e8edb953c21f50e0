// Times SortByName next to the plain selection sort it stands in for: find
// the greatest name (the frontmost of equals), unlink it, put it in front of
// the result. Both sort identical lists built through AddEntry, and must give
// the same row order.
//
//   sort_bench [rows ...]   (default 1000 5000 20000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "picker/entry_list.h"
#include "platform/test_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: the plain selection sort whose order SortByName keeps,
// quadratic in the list length.
void SelectionSortByName(EntryList& list) {
  EntryList result = nullptr;
  while (list != nullptr) {
    EntryNode* greatest = list;
    for (EntryNode* node = list->Next; node != nullptr; node = node->Next) {
      if (node->Name > greatest->Name) greatest = node;
    }
    if (greatest == list) {
      list = greatest->Next;
    } else {
      FindPredecessor(greatest, list)->Next = greatest->Next;
    }
    greatest->Next = result;
    result = greatest;
  }
  list = result;
}

// Lower-case 8.3 names as a large directory gives them: aliases of long
// names, numbered photos and reports sharing their prefixes, and now and
// then a name that is already in the list. The same seed gives the same rows.
std::vector<std::string> MakeNames(int rows) {
  std::mt19937 random(rows);
  std::vector<std::string> names;
  for (int i = 0; i < rows; ++i) {
    int number = random() % rows + 1;
    std::string digits = std::to_string(number);
    // An alias keeps as much of its base as fits before ~N in eight characters.
    std::string aliasBase = std::string("photog").substr(0, std::max(0, 7 - int(digits.size())));
    switch (random() % 4) {
      case 0:
        names.push_back(aliasBase + "~" + digits + ".jpe");
        break;
      case 1:
        names.push_back("img_" + std::to_string(1000 + number % 9000) + ".jpg");
        break;
      case 2:
        names.push_back("report" + std::to_string(number % 100) + ".txt");
        break;
      default:
        names.push_back("d" + digits + ".dat");
        break;
    }
  }
  return names;
}

// Value holds each row's place in the input, so rows of equal names can be
// told apart when the two orders are compared.
bool BuildList(EntryList& list, const std::vector<std::string>& names) {
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    if (!AddEntry(list, names[i], 0, i)) return false;
  }
  return true;
}

bool SameOrder(EntryNode* first, EntryNode* second) {
  for (; first != nullptr && second != nullptr; first = first->Next, second = second->Next) {
    if (first->Name != second->Name || first->Value != second->Value) {
      std::printf("mismatch: %s (row %d) against %s (row %d)\n", first->Name.str().c_str(),
                  first->Value, second->Name.str().c_str(), second->Value);
      return false;
    }
  }
  if (first != second) std::printf("mismatch: the lists differ in length\n");
  return first == second;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 5000, 20000};

  // The console is the virtual screen, so an "out of memory" stays off the terminal.
  StartTestMachine();
  std::printf("%8s %14s %22s %8s\n", "rows", "SortByName", "selection (baseline)", "ratio");
  for (int rows : sizes) {
    std::vector<std::string> names = MakeNames(rows);
    EntryList sorted = nullptr;
    EntryList baseline = nullptr;
    if (!BuildList(sorted, names) || !BuildList(baseline, names)) {
      std::printf("out of memory at %d rows\n", rows);
      return 1;
    }

    Clock::time_point start = Clock::now();
    SortByName(sorted);
    double sortMs = MillisecondsSince(start);
    start = Clock::now();
    SelectionSortByName(baseline);
    double baselineMs = MillisecondsSince(start);

    if (!SameOrder(sorted, baseline)) return 1;
    std::printf("%8d %11.3f ms %19.3f ms %7.1fx\n", rows, sortMs, baselineMs, baselineMs / sortMs);
    RecycleList(sorted);
    RecycleList(baseline);
  }
  return 0;
}
