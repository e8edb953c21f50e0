// Buffers of one size that go back to where they came from: a buffer
// taken on one thread and given up on another is taken again on the first,
// so that a steady flow of buffers from one thread to another neither
// allocates memory for each one nor makes the allocator lock between the
// threads (memory freed on a thread other than the one that allocated it
// takes a lock the other thread keeps taking). Neither side ever waits for
// the other: a take that finds the pool busy allocates a buffer, and a
// buffer given up while it is busy is freed (a wait for a lock held
// elsewhere goes to sleep in the host at once, and costs a wake-up).
#ifndef PLATFORM_BUFFER_POOL_H_
#define PLATFORM_BUFFER_POOL_H_

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class BufferPool;

// A buffer taken from a pool, given up when destroyed: back to its pool,
// or freed when it was one of its own (or the pool keeps enough).
class PooledBuffer {
 public:
  PooledBuffer() = default;
  PooledBuffer(PooledBuffer&& other) noexcept { *this = std::move(other); }
  PooledBuffer& operator=(PooledBuffer&& other) noexcept;
  ~PooledBuffer() { GiveUp(); }

  char* Data() const { return bytes_.get(); }
  size_t Size() const { return size_; }  // 0: no buffer

 private:
  friend class BufferPool;
  void GiveUp();

  BufferPool* pool_ = nullptr;  // null: a buffer of its own
  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
};

class BufferPool {
 public:
  // Buffers of size bytes, of which at most kept wait to be taken again.
  BufferPool(size_t size, size_t kept);
  // Only once every buffer taken from it is given up.
  ~BufferPool() = default;
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // A buffer of at least size bytes, of undefined contents: one of the
  // pool's when size is at most the pool's size, else one of its own of
  // size bytes. Any thread may take and give up buffers.
  PooledBuffer Take(size_t size);

 private:
  friend class PooledBuffer;
  void GiveBack(std::unique_ptr<char[]> bytes);

  const size_t size_;
  const size_t kept_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<char[]>> free_;
};

#endif  // PLATFORM_BUFFER_POOL_H_
