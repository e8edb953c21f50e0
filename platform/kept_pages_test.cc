#include "platform/kept_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/page_array.h"

namespace {

// How many of the pages from at on are resident; -1 where some are not
// mapped at all.
long ResidentPages(const void* at, size_t bytes) {
  std::vector<unsigned char> pages((bytes + PageBytes() - 1) / PageBytes());
  if (mincore(const_cast<void*>(at), bytes, pages.data()) != 0) return errno == ENOMEM ? -1 : -2;
  long resident = 0;
  for (unsigned char page : pages) resident += page & 1;
  return resident;
}

// A block written whole, so that its pages are resident and tell where
// they came from.
char* WrittenBlock(size_t bytes, char mark) {
  char* block = static_cast<char*>(MapPages(bytes));
  std::memset(block, mark, bytes);
  return block;
}

// Pages are kept only below the most the process has held: this raises
// it by bytes (and a margin) above what the process holds now.
void MakeRoomBelowThePeak(size_t bytes) {
  bytes += size_t{2} << 20;
  char* block = static_cast<char*>(MapPages(bytes));
  std::memset(block, 1, bytes);
  FreePages(block, bytes);
}

// Pages given back under a KeepingPages come back with what was written
// on them, resident: from the end of the shortest block long enough, or,
// where none is, moved side by side over fresh pages, which fill the rest.
// When the KeepingPages ends, what is left goes back to the host.
TEST(KeptPagesTest, PagesGivenBackComeBackResidentUntilTheKeepingEnds) {
  const size_t page = PageBytes();
  MakeRoomBelowThePeak(64 * page);
  KeepingPages keeping;
  char* small = WrittenBlock(4 * page, 'a');
  char* large = WrittenBlock(16 * page, 'b');
  GivePages(small, 4 * page);
  GivePages(large, 16 * page);
  ASSERT_EQ(ResidentPages(small, 4 * page), 4);

  // The shortest block that fits: small's last two pages.
  char* two = static_cast<char*>(TakePages(2 * page));
  EXPECT_EQ(two, small + 2 * page);
  // Longer than any kept block: large's 16 pages and small's first two,
  // moved, then fresh pages.
  char* joined = static_cast<char*>(TakePages(24 * page));
  EXPECT_EQ(ResidentPages(joined, 24 * page), 18);
  std::vector<char> marks;
  for (size_t p = 0; p < 24; ++p) marks.push_back(joined[p * page + page / 2]);
  EXPECT_EQ(std::string(marks.begin(), marks.end()),
            std::string(16, 'b') + "aa" + std::string(6, '\0'));
  EXPECT_EQ(ResidentPages(large, 16 * page), -1);  // moved away

  // Given back again and left kept: gone with the keeping.
  GivePages(joined, 24 * page);
  GivePages(two, 2 * page);
}

// Pages never written (or cleared) are not worth keeping: they go back at
// once, the written ones around them are kept.
TEST(KeptPagesTest, OnlyPagesTheHostHoldsAreKept) {
  const size_t page = PageBytes();
  MakeRoomBelowThePeak(64 * page);
  KeepingPages keeping;
  char* block = static_cast<char*>(MapPages(8 * page));
  for (size_t p : {0, 1, 2, 5, 6, 7}) block[p * page] = 'g';
  GivePages(block, 8 * page);
  EXPECT_EQ(ResidentPages(block, 3 * page), 3);
  EXPECT_EQ(ResidentPages(block + 3 * page, 2 * page), -1);
  EXPECT_EQ(ResidentPages(block + 5 * page, 3 * page), 3);
  GivePages(TakePages(3 * page), 3 * page);
}

TEST(KeptPagesTest, NothingIsKeptOutsideAKeepingOrAfterIt) {
  const size_t page = PageBytes();
  char* block = WrittenBlock(8 * page, 'c');
  GivePages(block, 8 * page);
  EXPECT_EQ(ResidentPages(block, 8 * page), -1);
  MakeRoomBelowThePeak(64 * page);
  {
    KeepingPages keeping;
    block = WrittenBlock(8 * page, 'd');
    GivePages(block, 8 * page);
    EXPECT_EQ(ResidentPages(block, 8 * page), 8);
    {
      KeepingPages inner;  // ends first: the outer one still keeps
    }
    EXPECT_EQ(ResidentPages(block, 8 * page), 8);
  }
  EXPECT_EQ(ResidentPages(block, 8 * page), -1);
  char* fresh = static_cast<char*>(TakePages(8 * page));
  EXPECT_EQ(ResidentPages(fresh, 8 * page), 0);
  GivePages(fresh, 8 * page);
}

long MostHeldKilobytes() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Pages are kept only where the process, growing again as it just did,
// stays below the most it has held: a block written and given back, then
// another as large, leaves that most where the first put it.
TEST(KeptPagesTest, KeptPagesNeverRaiseTheMostHeld) {
  const size_t bytes = size_t{32} << 20;
  KeepingPages keeping;
  char* first = WrittenBlock(bytes, 'e');
  long most = MostHeldKilobytes();
  GivePages(first, bytes);
  char* second = WrittenBlock(bytes, 'f');
  EXPECT_LE(MostHeldKilobytes(), most + 512);
  GivePages(second, bytes);
}

// A PageArray asked for unfilled values takes kept pages, and gives its
// pages back the same way when it goes.
TEST(KeptPagesTest, AnUnfilledPageArrayTakesAndGivesKeptPages) {
  MakeRoomBelowThePeak(100000 * sizeof(uint32_t));
  KeepingPages keeping;
  const char* at;
  {
    PageArray<uint32_t> first(100000, Unfilled{});
    for (size_t i = 0; i < first.size(); ++i) first[i] = uint32_t(i);
    at = reinterpret_cast<const char*>(first.data());
  }
  PageArray<uint32_t> second(100000, Unfilled{});
  EXPECT_EQ(reinterpret_cast<const char*>(second.data()), at);
  EXPECT_EQ(second[99999], 99999u);
}

}  // namespace
