/*
 * Moves byte arrays between live buffers and a free list used as a stack, with the pool pointer
 * set in Take deciding whether GiveUp later returns the bytes or deletes them.
 */
#include "platform/buffer_pool.h"

#include <utility>

PooledBuffer& PooledBuffer::operator=(PooledBuffer&& other) noexcept {
  if (this != &other) {
    GiveUp();
    // Clearing the source's pool and size leaves it a plain empty buffer, whose destructor gives
    // nothing back.
    pool_ = std::exchange(other.pool_, nullptr);
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PooledBuffer::GiveUp() {
  if (pool_ && bytes_) pool_->GiveBack(std::move(bytes_));
  bytes_.reset();
  pool_ = nullptr;
  size_ = 0;
}

// With room for kept arrays reserved here, the push in GiveBack never grows the vector under the
// lock.
BufferPool::BufferPool(size_t size, size_t kept) : size_(size), kept_(kept) { free_.reserve(kept); }

PooledBuffer BufferPool::Take(size_t size) {
  PooledBuffer buffer;
  if (size > size_) {
    buffer.bytes_ = std::make_unique_for_overwrite<char[]>(size);
    buffer.size_ = size;
    return buffer;
  }
  buffer.pool_ = this;
  buffer.size_ = size_;
  if (std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock); lock && !free_.empty()) {
    buffer.bytes_ = std::move(free_.back());
    free_.pop_back();
    return buffer;
  }
  buffer.bytes_ = std::make_unique_for_overwrite<char[]>(size_);
  return buffer;
}

void BufferPool::GiveBack(std::unique_ptr<char[]> bytes) {
  if (std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock); lock && free_.size() < kept_) {
    free_.push_back(std::move(bytes));
  }
}  // else freed on leaving
