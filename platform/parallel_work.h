// Work shared out over the host's cores: the stat calls of a large
// directory's entries, the sort of its names. Every helper thread starts
// with all signals blocked, so that signals reach the caller's thread alone.
#ifndef PLATFORM_PARALLEL_WORK_H_
#define PLATFORM_PARALLEL_WORK_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Starts thread running body with every signal blocked, so that signals
// reach the other threads alone; false, thread left as it was, when the host
// gives no thread.
bool StartWithSignalsBlocked(std::thread& thread, std::function<void()> body);

// The threads work is shared out on, the caller's included: the cores this
// process may run on (a CPU affinity mask, as taskset or a container sets
// it, may make them fewer than the machine has), at most 8.
unsigned WorkThreads();

// Runs work(begin, end) over [0, count) in pieces of at most piece, on up to
// WorkThreads() threads, the caller's included, and returns once all is
// done. The helper threads are started on first use and kept for the next
// calls. work may call InPieces itself.
void InPieces(size_t count, size_t piece, const std::function<void(size_t, size_t)>& work);

struct HelperTask;

// Jobs run on helper threads as they are given, in no fixed order: for each
// job given after the first one more of InPieces' helpers takes part, up to
// WorkThreads() - 1. Finish (or the destructor) runs what is left on the
// caller's thread too and waits for the rest. Put and Finish are called
// from one thread.
class JobQueue {
 public:
  JobQueue();
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  void Put(std::function<void()> job);
  void Finish();

 private:
  // Runs jobs until the queue is finished and empty.
  void RunJobs();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  bool finished_ = false;
  std::atomic<bool> toTake_{false};   // a job or the finish, read without mutex_
  unsigned asleep_ = 0;               // helpers waiting on ready_
  unsigned waking_ = 0;               // of them, woken but not yet back
  std::atomic<unsigned> looking_{0};  // helpers looking for a job before they sleep
  std::function<void()> runJobs_;
  std::unique_ptr<HelperTask> task_;  // what the helpers run: RunJobs
  unsigned maxHelpers_;
  unsigned asked_ = 0;  // helpers asked for so far
  size_t given_ = 0;    // jobs given so far
};

#endif  // PLATFORM_PARALLEL_WORK_H_
