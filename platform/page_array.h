// PageArray: a fixed-length array of plain values in memory of its own from
// the host, whose leading pages are given back while a reader walks it from
// the front, so that a long result read once costs no memory once read.
#ifndef PLATFORM_PAGE_ARRAY_H_
#define PLATFORM_PAGE_ARRAY_H_

#include <cstddef>
#include <type_traits>

#include "platform/kept_pages.h"

// Bytes, zero-filled, from a page boundary on; ends the process with runtime
// error 203 when the host cannot give them.
void* MapPages(size_t bytes);
// Gives back a whole block from MapPages (GivePages: kept while a
// KeepingPages lives and there is room).
void FreePages(void* block, size_t bytes);
// The host's page size.
size_t PageBytes();
// Gives back the pages in [begin, end), both page boundaries, of a block
// from MapPages.
void UnmapPages(void* begin, void* end);
// Gives back the memory of those pages but keeps them in the block (they
// read as zeros again), so that the host cannot hand their addresses out
// to another block before the whole block is given back.
void ClearPages(void* begin, void* end);

// Asks a PageArray for values left as they are (TakePages), for an array
// written whole before it is read.
struct Unfilled {};

template <typename T>
class PageArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Values zeroed.
  explicit PageArray(size_t count)
      : values_(count ? static_cast<T*>(MapPages(count * sizeof(T))) : nullptr), count_(count) {}
  // Values unspecified: pages kept (see kept_pages.h) first.
  PageArray(size_t count, Unfilled)
      : values_(count ? static_cast<T*>(TakePages(count * sizeof(T))) : nullptr), count_(count) {}
  // The pages not given back yet go as FreePages gives a block back.
  ~PageArray() {
    if (values_ == nullptr) return;
    char* end = reinterpret_cast<char*>(values_ + count_) + PageBytes() - 1;
    end -= reinterpret_cast<size_t>(end) % PageBytes();
    if (end > released_) GivePages(released_, size_t(end - released_));
  }
  PageArray(const PageArray&) = delete;
  PageArray& operator=(const PageArray&) = delete;

  size_t size() const { return count_; }
  T* data() { return values_; }
  T& operator[](size_t i) { return values_[i]; }
  const T& operator[](size_t i) const { return values_[i]; }

  // Gives back the pages that hold only values before i (all of them for
  // i = size()); those values must not be used again.
  void ReleaseBefore(size_t i) {
    if (values_ == nullptr) return;
    size_t page = PageBytes();
    char* end = i >= count_ ? reinterpret_cast<char*>(values_ + count_) + page - 1
                            : reinterpret_cast<char*>(values_ + i);
    end -= reinterpret_cast<size_t>(end) % page;
    if (end > released_) {
      UnmapPages(released_, end);
      released_ = end;
    }
  }

  // Gives back the pages that hold only values in [begin, end) (to the
  // last page for end = size()); those values must not be used again.
  // Readers of parts that do not overlap may call it at the same time.
  void Release(size_t begin, size_t end) {
    if (values_ == nullptr || begin >= end) return;
    size_t page = PageBytes();
    char* from = reinterpret_cast<char*>(values_ + begin) + page - 1;
    from -= reinterpret_cast<size_t>(from) % page;
    char* to = end >= count_ ? reinterpret_cast<char*>(values_ + count_) + page - 1
                             : reinterpret_cast<char*>(values_ + end);
    to -= reinterpret_cast<size_t>(to) % page;
    if (to > from) ClearPages(from, to);
  }

 private:
  T* values_;
  size_t count_;
  char* released_ = reinterpret_cast<char*>(values_);  // pages before it are given back
};

#endif  // PLATFORM_PAGE_ARRAY_H_
