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

void InPieces(size_t count, size_t piece, const std::function<void(size_t, size_t)>& work) {
  std::atomic<size_t> next{0};
  auto take = [&] {
    for (;;) {
      size_t begin = next.fetch_add(piece);
      if (begin >= count) return;
      work(begin, std::min(begin + piece, count));
    }
  };
  size_t pieces = std::max<size_t>((count + piece - 1) / piece, 1);
  std::vector<std::thread> helpers;
  StartHelpers(unsigned(std::min<size_t>(WorkThreads(), pieces)) - 1, take, helpers);
  take();
  for (std::thread& helper : helpers) helper.join();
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
