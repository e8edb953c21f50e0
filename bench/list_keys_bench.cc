// Times the movement keys of the File list at the end of a very long list,
// built as a scan of a directory of long names builds it: rows added in the
// host names' order, their aliases numbered the same way, then sorted by
// name. PgUp and Up run next to the stepping they replace, which searched
// the list from its front for every step back; End next to a walk from the
// front.
//
//   list_keys_bench [rows]   (default 1000000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "picker/entry_list.h"
#include "platform/dos_time.h"
#include "platform/test_machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: count steps back, each searching from the front.
void StepBackByPredecessors(EntryNode*& cursor, EntryList list, int16_t count) {
  for (int16_t step = 0; step < count; ++step) {
    EntryNode* previous = FindPredecessor(cursor, list);
    if (previous == nullptr) return;
    cursor = previous;
  }
}

// The baseline of End: a walk from the front.
EntryNode* WalkToLastRow(EntryList list) {
  EntryNode* cursor = list;
  while (cursor->Next != nullptr) cursor = cursor->Next;
  return cursor;
}

}  // namespace

int main(int argc, char** argv) {
  int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // The console is the virtual screen, so an "out of memory" stays off the terminal.
  StartTestMachine();
  EntryList list = nullptr;
  const int32_t time = PackTime({2026, 12, 22, 6, 34, 0});
  for (int n = 1; n <= rows; ++n) {
    std::string digits = std::to_string(n);
    std::string name = std::string("longfi").substr(0, 7 - digits.size()) + "~" + digits + ".tex";
    if (!AddEntry(list, name, time, 0)) {
      std::printf("out of memory at %d rows\n", n);
      return 1;
    }
  }
  Clock::time_point start = Clock::now();
  SortByName(list);
  std::printf("%d rows sorted in %.1f ms\n", rows, MillisecondsSince(start));

  // Each key as the dialog takes it on the File list (a page is 15 rows).
  // The first End after a scan makes the list's marks; later ones use them.
  start = Clock::now();
  EntryNode* cursor = LastRow(list);
  double firstEnd = MillisecondsSince(start);
  start = Clock::now();
  cursor = LastRow(list);
  double end = MillisecondsSince(start);
  start = Clock::now();
  EntryNode* walked = WalkToLastRow(list);
  double endBaseline = MillisecondsSince(start);
  if (cursor != walked) {
    std::printf("mismatch: End lands elsewhere than the walk\n");
    return 1;
  }
  std::printf("End:  %8.2f ms (the first, making the marks: %.2f ms), walk (baseline) %8.2f ms\n",
              end, firstEnd, endBaseline);
  EntryNode* last = cursor;
  start = Clock::now();
  StepBack(cursor, list, 15);
  double pageUp = MillisecondsSince(start);
  EntryNode* expected = last;
  start = Clock::now();
  StepBackByPredecessors(expected, list, 15);
  double pageUpBaseline = MillisecondsSince(start);
  if (cursor != expected) {
    std::printf("mismatch: PgUp lands elsewhere than the step-by-step search\n");
    return 1;
  }
  std::printf("PgUp: %8.2f ms, step by step (baseline) %8.2f ms, %.0fx\n", pageUp, pageUpBaseline,
              pageUpBaseline / pageUp);
  start = Clock::now();
  StepForward(cursor, 15);
  std::printf("PgDn: %8.2f ms\n", MillisecondsSince(start));
  start = Clock::now();
  StepBack(cursor, list, 1);
  double up = MillisecondsSince(start);
  expected = last;
  start = Clock::now();
  StepBackByPredecessors(expected, list, 1);
  double upBaseline = MillisecondsSince(start);
  if (cursor != expected) {
    std::printf("mismatch: Up lands elsewhere than the step-by-step search\n");
    return 1;
  }
  std::printf("Up:   %8.2f ms, step by step (baseline) %8.2f ms\n", up, upBaseline);
  start = Clock::now();
  cursor = list;
  std::printf("Home: %8.2f ms\n", MillisecondsSince(start));
  return 0;
}
