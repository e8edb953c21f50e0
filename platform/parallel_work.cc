#include "platform/parallel_work.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <system_error>

namespace {

constexpr unsigned kMaxWorkThreads = 8;

// Starts up to count helpers running body; fewer when the host gives no
// more threads (the work gets done all the same).
void StartHelpers(unsigned count, const std::function<void()>& body,
                  std::vector<std::thread>& helpers) {
  for (unsigned t = 0; t < count; ++t) {
    std::thread helper;
    if (!StartWithSignalsBlocked(helper, body)) break;
    helpers.push_back(std::move(helper));
  }
}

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

namespace {

// Helper threads kept for the rest of the process, so that the many short
// runs of work of one directory scan do not each start and join threads.
// Never destroyed: its helpers wait on it until the process ends.
class HelperPool {
 public:
  // Runs take on the caller's thread and on up to helpers idle helpers,
  // and returns once every helper that took part is done with it. A helper
  // may run a take that itself calls Run: the caller never waits for a
  // helper that has not joined.
  void Run(unsigned helpers, const std::function<void()>& take) {
    Task task{&take, helpers};
    if (helpers > 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(&task);
      while (started_ < std::min(helpers, limit_)) {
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
    take();
    if (helpers == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    auto waiting = std::find(tasks_.begin(), tasks_.end(), &task);
    if (waiting != tasks_.end()) tasks_.erase(waiting);
    done_.wait(lock, [&task] { return task.Running == 0; });
  }

 private:
  struct Task {
    const std::function<void()>* Take;
    unsigned Wanted;  // helpers it may still take
    unsigned Running = 0;
  };

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return !tasks_.empty(); });
      Task* task = tasks_.front();
      if (--task->Wanted == 0) tasks_.pop_front();
      ++task->Running;
      lock.unlock();
      (*task->Take)();
      lock.lock();
      if (--task->Running == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable done_;
  std::deque<Task*> tasks_;  // tasks that would take more helpers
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

JobQueue::JobQueue() : maxHelpers_(WorkThreads() - 1) {}

JobQueue::~JobQueue() { Finish(); }

void JobQueue::Put(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    ready_.notify_one();
  }
  // A helper for each job after the first, so that as many run for the
  // same jobs every time (threads reserve address space, which a limit on
  // it may not allow): a single job (a small directory's) is done by the
  // caller alone, at Finish.
  if (++given_ > 1 && helpers_.size() < maxHelpers_) {
    size_t before = helpers_.size();
    auto runJobs = [this] { RunJobs(); };
    StartHelpers(1, runJobs, helpers_);
    if (helpers_.size() == before) maxHelpers_ = before;  // the host gives no more
  }
}

void JobQueue::Finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    ready_.notify_all();
  }
  RunJobs();
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}

void JobQueue::RunJobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ready_.wait(lock, [this] { return finished_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}
