#include "platform/parallel_work.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

namespace {

constexpr unsigned kMaxWorkThreads = 8;

// A helper that runs out of work looks for more a while before it sleeps:
// the runs of work of one scan follow each other closely, and a helper
// woken from its sleep can take a tenth of a millisecond to start (on a
// virtual machine), which is most of a short run.
constexpr auto kLookFor = std::chrono::microseconds(100);

// Returns once found() or after kLookFor, giving the core to any other
// thread that wants it meanwhile.
template <typename Found>
void LookAWhile(const Found& found) {
  auto until = std::chrono::steady_clock::now() + kLookFor;
  while (!found() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Locks lock's mutex, trying a while before it waits: the helpers that find
// work all want the mutex at once, for a moment each, and one that waits
// for it sleeps.
void LockSoon(std::unique_lock<std::mutex>& lock) {
  LookAWhile([&lock] { return lock.try_lock(); });
  if (!lock.owns_lock()) lock.lock();
}

// A JobQueue's caller wakes another helper while one is on its way only
// when more than this many jobs wait for each on its way: a batch of the
// directory read's stat jobs (16) is left to the helpers to share out.
constexpr size_t kJobsAWake = 16;

}  // namespace

bool StartWithSignalsBlocked(std::thread& thread, std::function<void()> body) {
  sigset_t all, callers;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &callers);
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
  }
  pthread_sigmask(SIG_SETMASK, &callers, nullptr);
  return thread.joinable();
}

unsigned WorkThreads() {
  cpu_set_t cores;
  unsigned count = sched_getaffinity(0, sizeof cores, &cores) == 0
                       ? unsigned(CPU_COUNT(&cores))
                       : std::thread::hardware_concurrency();
  return std::clamp(count, 1u, kMaxWorkThreads);
}

// Work that helpers of the pool take part in: each runs Take once.
struct HelperTask {
  explicit HelperTask(const std::function<void()>& take) : Take(take) {}
  const std::function<void()>& Take;
  unsigned Wanted = 0;   // helpers it may still take
  unsigned Offered = 0;  // helpers asked for in all
  std::atomic<unsigned> Running{0};
  bool Queued = false;
};

namespace {

// Helper threads kept for the rest of the process, so that the many short
// runs of work of one directory scan do not each start and join threads.
// Never destroyed: its helpers wait on it until the process ends.
class HelperPool {
 public:
  // Lets more idle helpers (up to more, started as needed) take part in
  // task, from now until Withdraw.
  void Offer(HelperTask& task, unsigned more) {
    if (more == 0) return;
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    LockSoon(lock);
    task.Wanted += more;
    task.Offered += more;
    if (!task.Queued) {
      tasks_.push_back(&task);
      task.Queued = true;
      queued_.store(tasks_.size(), std::memory_order_relaxed);
    }
    while (started_ < std::min(task.Offered, limit_)) {
      std::thread helper;
      if (!StartWithSignalsBlocked(helper, [this] { Serve(); })) {
        limit_ = started_;  // the host gives no more threads
        break;
      }
      helper.detach();
      ++started_;
    }
    ready_.notify_all();
  }

  // No more helpers take part in task; returns once every one that took
  // part is done with it. The caller never waits for a helper that has not
  // joined, so a helper may run a task that itself offers one.
  void Withdraw(HelperTask& task) {
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    LockSoon(lock);
    if (task.Queued) Unqueue(task);
    // Mostly the helpers are finishing their last piece: a caller that
    // slept on done_ would be woken as slowly as a helper.
    if (task.Running > 0) {
      lock.unlock();
      LookAWhile([&task] { return task.Running == 0; });
      LockSoon(lock);
    }
    done_.wait(lock, [&task] { return task.Running == 0; });
  }

  // Runs take on the caller's thread and on up to helpers idle helpers,
  // and returns once every helper that took part is done with it.
  void Run(unsigned helpers, const std::function<void()>& take) {
    if (helpers == 0) {
      take();
      return;
    }
    HelperTask task(take);
    Offer(task, helpers);
    take();
    Withdraw(task);
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (tasks_.empty()) {
        lock.unlock();
        LookAWhile([this] { return queued_.load(std::memory_order_relaxed) > 0; });
        LockSoon(lock);
        ready_.wait(lock, [this] { return !tasks_.empty(); });
      }
      HelperTask* task = tasks_.front();
      if (--task->Wanted == 0) Unqueue(*task);
      ++task->Running;
      lock.unlock();
      task->Take();
      LockSoon(lock);
      if (--task->Running == 0) done_.notify_all();
    }
  }

  // With mutex_ held.
  void Unqueue(HelperTask& task) {
    tasks_.erase(std::find(tasks_.begin(), tasks_.end(), &task));
    task.Queued = false;
    queued_.store(tasks_.size(), std::memory_order_relaxed);
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable done_;
  std::deque<HelperTask*> tasks_;  // tasks that would take more helpers
  std::atomic<size_t> queued_{0};  // tasks_.size(), read without mutex_
  unsigned started_ = 0;
  unsigned limit_ = kMaxWorkThreads - 1;
};

HelperPool& Helpers() {
  static HelperPool& pool = *new HelperPool;
  return pool;
}

}  // namespace

void InPieces(size_t count, size_t piece, const std::function<void(size_t, size_t)>& work) {
  std::atomic<size_t> next{0};
  std::function<void()> take = [&] {
    for (;;) {
      size_t begin = next.fetch_add(piece);
      if (begin >= count) return;
      work(begin, std::min(begin + piece, count));
    }
  };
  size_t pieces = std::max<size_t>((count + piece - 1) / piece, 1);
  Helpers().Run(unsigned(std::min<size_t>(WorkThreads(), pieces)) - 1, take);
}

JobQueue::JobQueue()
    : runJobs_([this] { RunJobs(); }),
      task_(std::make_unique<HelperTask>(runJobs_)),
      maxHelpers_(WorkThreads() - 1) {}

JobQueue::~JobQueue() { Finish(); }

void JobQueue::Put(std::function<void()> job) {
  bool wake;
  {
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    LockSoon(lock);
    jobs_.push_back(std::move(job));
    toTake_.store(true, std::memory_order_relaxed);
    // A wake-up costs the waker a host call, longer than the rest of Put:
    // the caller wakes a helper only when none is looking or on its way,
    // and the helpers that take jobs wake more (RunJobs). Also when jobs
    // pile up with a wake-up on its way, so that one the host lost (a
    // condition variable may) holds the jobs back only a while.
    wake = asleep_ > waking_ && looking_.load(std::memory_order_relaxed) == 0 &&
           jobs_.size() > kJobsAWake * waking_;
    if (wake) ++waking_;
  }
  if (wake) ready_.notify_one();
  // A helper for each job after the first, so that as many run for the
  // same jobs every time (threads reserve address space, which a limit on
  // it may not allow): a single job (a small directory's) is done by the
  // caller alone, at Finish.
  if (++given_ > 1 && asked_ < maxHelpers_) {
    ++asked_;
    Helpers().Offer(*task_, 1);
  }
}

void JobQueue::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    toTake_.store(true, std::memory_order_relaxed);
    ready_.notify_all();
  }
  RunJobs();
  Helpers().Withdraw(*task_);
}

void JobQueue::RunJobs() {
  for (;;) {
    std::function<void()> job;
    size_t wakes;
    {
      std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
      LockSoon(lock);
      if (!finished_ && jobs_.empty()) {
        lock.unlock();
        looking_.fetch_add(1, std::memory_order_relaxed);
        LookAWhile([this] { return toTake_.load(std::memory_order_relaxed); });
        looking_.fetch_sub(1, std::memory_order_relaxed);
        LockSoon(lock);
      }
      while (!finished_ && jobs_.empty()) {
        ++asleep_;
        ready_.wait(lock);
        --asleep_;
        // Woken by a notify or otherwise: either way one fewer is on its
        // way (at worst, one more helper than needed is woken later).
        if (waking_ > 0) --waking_;
      }
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      toTake_.store(finished_ || !jobs_.empty(), std::memory_order_relaxed);
      // Two, so that all are at work after a few wake-ups' time (each
      // takes a tenth of a millisecond or so on a virtual machine).
      wakes = std::min({size_t{2}, jobs_.size() - std::min(jobs_.size(), size_t{waking_}),
                        size_t{asleep_ - waking_}});
      waking_ += wakes;
    }
    for (size_t k = 0; k < wakes; ++k) ready_.notify_one();
    job();
  }
}
