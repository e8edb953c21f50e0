#include "platform/kept_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/page_array.h"
#include "platform/process.h"

namespace {

struct Kept {
  char* At;
  size_t Bytes;
};

struct Keeper {
  std::mutex Mutex;
  int Scopes = 0;
  int Statm = -1;  // /proc/self/statm, while keeping
  std::vector<Kept> Blocks;
  size_t KeptBytes = 0;
  size_t ResidentAfter = 0;  // the process's resident bytes after the last giving back
};

// Never destroyed: blocks are given back up to the end of the process.
Keeper& TheKeeper() {
  static Keeper& keeper = *new Keeper;
  return keeper;
}

// The process's resident bytes now and at most so far; false where the
// host does not tell.
bool Residence(const Keeper& keeper, size_t& now, size_t& most) {
  char text[64];
  ssize_t got = keeper.Statm < 0 ? -1 : pread(keeper.Statm, text, sizeof text - 1, 0);
  struct rusage usage;
  if (got <= 0 || getrusage(RUSAGE_SELF, &usage) != 0) return false;
  text[got] = '\0';
  const char* at = text;
  while (*at != '\0' && *at != ' ') ++at;  // the size, then the resident pages
  size_t pages = 0;
  for (++at; *at >= '0' && *at <= '9'; ++at) pages = pages * 10 + size_t(*at - '0');
  now = pages * PageBytes();
  most = size_t(usage.ru_maxrss) * 1024;
  return true;
}

void Unmap(char* at, size_t bytes) {
  if (bytes > 0) munmap(at, bytes);
}

// Hands kept blocks (their ends first) back to the host until at most
// `most` bytes are kept.
void KeepAtMost(Keeper& keeper, size_t most) {
  while (keeper.KeptBytes > most) {
    Kept& block = keeper.Blocks.back();
    size_t off = std::min(block.Bytes, keeper.KeptBytes - most);
    Unmap(block.At + block.Bytes - off, off);
    block.Bytes -= off;
    keeper.KeptBytes -= off;
    if (block.Bytes == 0) keeper.Blocks.pop_back();
  }
}

}  // namespace

KeepingPages::KeepingPages() {
  Keeper& keeper = TheKeeper();
  std::lock_guard<std::mutex> lock(keeper.Mutex);
  if (keeper.Scopes++ > 0) return;
  keeper.Statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  size_t most;
  if (!Residence(keeper, keeper.ResidentAfter, most)) keeper.ResidentAfter = 0;
}

KeepingPages::~KeepingPages() {
  Keeper& keeper = TheKeeper();
  std::lock_guard<std::mutex> lock(keeper.Mutex);
  if (--keeper.Scopes > 0) return;
  KeepAtMost(keeper, 0);
  if (keeper.Statm >= 0) close(keeper.Statm);
  keeper.Statm = -1;
}

void* TakePages(size_t bytes) {
  size_t page = PageBytes();
  bytes = (bytes + page - 1) / page * page;
  Keeper& keeper = TheKeeper();
  std::vector<Kept> moving;  // to move over fresh pages
  {
    std::lock_guard<std::mutex> lock(keeper.Mutex);
    // The shortest kept block that is long enough gives its end.
    Kept* fits = nullptr;
    for (Kept& block : keeper.Blocks) {
      if (block.Bytes >= bytes && (fits == nullptr || block.Bytes < fits->Bytes)) fits = &block;
    }
    if (fits != nullptr) {
      fits->Bytes -= bytes;
      keeper.KeptBytes -= bytes;
      char* at = fits->At + fits->Bytes;
      if (fits->Bytes == 0)
        keeper.Blocks.erase(keeper.Blocks.begin() + (fits - keeper.Blocks.data()));
      return at;
    }
    for (size_t taken = 0; taken < bytes && !keeper.Blocks.empty();) {
      Kept& block = keeper.Blocks.back();
      size_t moved = std::min(block.Bytes, bytes - taken);
      moving.push_back({block.At + block.Bytes - moved, moved});
      block.Bytes -= moved;
      keeper.KeptBytes -= moved;
      if (block.Bytes == 0) keeper.Blocks.pop_back();
      taken += moved;
    }
  }
  // Out of the lock: a failure ends the process, which gives back memory.
  char* fresh = static_cast<char*>(MapPages(bytes));
  // Kept blocks moved over the fresh pages from the front: the host moves
  // the pages' table entries, the pages stay as they are.
  size_t filled = 0;
  for (const Kept& block : moving) {
    void* to =
        mremap(block.At, block.Bytes, block.Bytes, MREMAP_MAYMOVE | MREMAP_FIXED, fresh + filled);
    // A block over several of the host's mappings cannot be moved whole:
    // it goes back, and fresh pages stay in its place.
    if (to == MAP_FAILED) Unmap(block.At, block.Bytes);
    filled += block.Bytes;
  }
  return fresh;
}

// Growth of the process's memory allowed for beside what it grew by since
// the last giving back.
constexpr size_t kGrowthMargin = size_t{1} << 20;

void GivePages(void* block, size_t bytes) {
  size_t page = PageBytes();
  bytes = (bytes + page - 1) / page * page;
  char* at = static_cast<char*>(block);
  Keeper& keeper = TheKeeper();
  std::lock_guard<std::mutex> lock(keeper.Mutex);
  size_t now, most;
  if (keeper.Scopes == 0 || !Residence(keeper, now, most)) {
    Unmap(at, bytes);
    return;
  }
  // The pages held after this giving back must leave room, below the most
  // held so far, for as much growth as since the last one (and a margin),
  // until the next one looks again: this block's pages go first, then kept
  // ones.
  size_t growth = (now > keeper.ResidentAfter ? now - keeper.ResidentAfter : 0) + kGrowthMargin;
  // In whole pages: the most held is told in kilobytes.
  size_t over = now + growth > most ? (now + growth - most + page - 1) / page * page : 0;
  // Only pages the host holds are worth keeping (a block may have pages
  // never written, or cleared): which, where any can be kept.
  std::vector<unsigned char> held(bytes / page, 1);
  if (over < bytes && mincore(at, bytes, held.data()) != 0) held.assign(held.size(), 0);
  size_t resident = 0;
  for (unsigned char flags : held) resident += (flags & 1) * page;
  size_t keep = resident - std::min(resident, over);
  size_t keptBefore = keeper.KeptBytes;
  if (over > resident) KeepAtMost(keeper, keptBefore - std::min(keptBefore, over - resident));
  size_t gone = resident - keep + keptBefore - keeper.KeptBytes;  // held pages to the host
  // The held pages from the front, in runs, as far as keep reaches; the
  // rest goes back in one call where it can (each stops every thread a
  // moment).
  size_t keptEnd = 0;  // past the last page kept
  for (size_t first = 0; first < held.size() && keep > 0;) {
    size_t end = first + 1;
    while (end < held.size() && (held[end] & 1) == (held[first] & 1)) ++end;
    if (held[first] & 1) {
      size_t kept = std::min((end - first) * page, keep);
      keeper.Blocks.push_back({at + first * page, kept});
      keeper.KeptBytes += kept;
      keep -= kept;
      Unmap(at + keptEnd * page, (first - keptEnd) * page);
      keptEnd = first + kept / page;
    }
    first = end;
  }
  Unmap(at + keptEnd * page, bytes - keptEnd * page);
  keeper.ResidentAfter = now - std::min(now, gone);
}
