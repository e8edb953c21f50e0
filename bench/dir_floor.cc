// The floor for showing a directory: the host's own work of listing it the
// way dirpick's directory search does, and nothing else. One thread reads the
// names with getdents64 (256 KiB at a time); as each batch of 1024 names is
// read, the stat threads (as many as the search uses: the cores this process
// may run on, at most 8, the reader included once it is done) fstatat them.
// Timed from the outside as a whole process, next to programs that show the
// same directory.
//
//   dir_floor DIR   (prints the number of entries stat-ed)
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kReadBytes = 256 * 1024;
constexpr size_t kStatBatch = 1024;
constexpr unsigned kMaxStatThreads = 8;

// Names of one batch, each ending in a NUL byte.
using Batch = std::vector<char>;
// Room a batch is made with, so that the reader seldom grows one.
constexpr size_t kBatchRoom = kStatBatch * 48;

// The reader's hand-off costs it as little as dirpick's: a stat thread looks
// for a batch for a moment before it sleeps, and the reader wakes one only
// when one sleeps (a wake-up costs the waker tens of microseconds here).
class BatchQueue {
 public:
  void Put(Batch batch) {
    bool wake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(batch));
      queued_.store(batches_.size(), std::memory_order_release);
      wake = sleepers_ > 0;
    }
    if (wake) ready_.notify_one();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    queued_.store(kClosed, std::memory_order_release);
    ready_.notify_all();
  }
  // The next batch; false once the queue is closed and empty.
  bool Take(Batch& batch) {
    auto until = std::chrono::steady_clock::now() + kLookFor;
    while (queued_.load(std::memory_order_acquire) == 0 &&
           std::chrono::steady_clock::now() < until) {
    }
    std::unique_lock<std::mutex> lock(mutex_);
    ++sleepers_;
    ready_.wait(lock, [this] { return closed_ || !batches_.empty(); });
    --sleepers_;
    if (batches_.empty()) return false;
    batch = std::move(batches_.front());
    batches_.pop_front();
    queued_.store(closed_ ? kClosed : batches_.size(), std::memory_order_release);
    return true;
  }

 private:
  static constexpr auto kLookFor = std::chrono::microseconds(100);
  static constexpr size_t kClosed = ~size_t{0};

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> batches_;
  std::atomic<size_t> queued_{0};  // batches waiting, or kClosed; read without the lock
  int sleepers_ = 0;
  bool closed_ = false;
};

unsigned StatThreads() {
  cpu_set_t cores;
  unsigned count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
  return std::clamp(count, 1u, kMaxStatThreads);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dir_floor DIR\n");
    return 2;
  }
  int dirFd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  BatchQueue queue;
  std::atomic<int> found{0};
  auto statBatches = [&] {
    Batch batch;
    struct stat info;
    int count = 0;
    while (queue.Take(batch)) {
      for (const char* name = batch.data(); name < batch.data() + batch.size();
           name += std::strlen(name) + 1) {
        if (fstatat(dirFd, name, &info, 0) == 0) ++count;
      }
    }
    found += count;
  };
  std::vector<std::thread> helpers;
  for (unsigned t = 1; t < StatThreads(); ++t) helpers.emplace_back(statBatches);

  std::vector<char> buffer(kReadBytes);
  Batch batch;
  batch.reserve(kBatchRoom);
  size_t inBatch = 0;
  for (;;) {
    ssize_t bytes = getdents64(dirFd, buffer.data(), buffer.size());
    if (bytes < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (bytes == 0) break;
    for (ssize_t pos = 0; pos < bytes;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(buffer.data() + pos);
      pos += entry->d_reclen;
      batch.insert(batch.end(), entry->d_name, entry->d_name + std::strlen(entry->d_name) + 1);
      if (++inBatch == kStatBatch) {
        queue.Put(std::move(batch));
        batch = Batch();
        batch.reserve(kBatchRoom);
        inBatch = 0;
      }
    }
  }
  if (inBatch > 0) queue.Put(std::move(batch));
  queue.Close();
  statBatches();
  for (std::thread& helper : helpers) helper.join();
  std::printf("%d\n", found.load());
  return 0;
}
