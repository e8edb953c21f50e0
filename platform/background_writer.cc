#include "platform/background_writer.h"

#include <fcntl.h>

#include "platform/host_io.h"
#include "platform/parallel_work.h"

namespace {

// The thread is woken once this many buffers wait, and then writes until
// none does: a wake-up of an idle core costs the caller a host call, and
// the buffers can wait. (Going back to sleep as soon as fewer than this
// waited cost a wake-up for nearly every buffer.)
constexpr size_t kWakeAt = 4;

// How much is written between two starts of the host's writeback.
constexpr size_t kWriteBackEvery = 4 * 1024 * 1024;

}  // namespace

BackgroundWriter::~BackgroundWriter() {
  Finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  toWrite_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool BackgroundWriter::Hand(std::string_view text) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (waiting_.size() + writing_ >= inFlight_) {
    callerWaits_ = true;
    if (threadWaits_) toWrite_.notify_one();
    written_.wait(lock, [this] { return waiting_.size() + writing_ < inFlight_; });
    callerWaits_ = false;
  }
  if (failed_) return false;
  if (!thread_.joinable() && !StartWithSignalsBlocked(thread_, [this] { Run(); })) {
    // No thread to be had: the buffer is written here and now.
    failed_ = !WriteAll(fd_, text);
    return !failed_;
  }
  waiting_.push_back(text);
  const bool wake = threadWaits_ && waiting_.size() >= kWakeAt;
  lock.unlock();
  if (wake) toWrite_.notify_one();
  return true;
}

bool BackgroundWriter::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waiting_.empty() || writing_) {
    finishing_ = callerWaits_ = true;
    if (threadWaits_) toWrite_.notify_one();
    written_.wait(lock, [this] { return waiting_.empty() && !writing_; });
    finishing_ = callerWaits_ = false;
  }
  return !failed_;
}

void BackgroundWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (waiting_.empty()) {
      threadWaits_ = true;
      toWrite_.wait(lock, [this] {
        return stopping_ || waiting_.size() >= kWakeAt ||
               (!waiting_.empty() && (finishing_ || callerWaits_));
      });
      threadWaits_ = false;
    }
    if (waiting_.empty()) return;  // stopping
    const std::string_view text = waiting_.front();
    waiting_.pop_front();
    writing_ = true;
    const bool dropped = failed_;  // after a failure, the rest is
    lock.unlock();
    const bool written = !dropped && WriteAll(fd_, text);
    if (written && (notWrittenBack_ += text.size()) >= kWriteBackEvery) {
      // Only a request, which a pipe refuses: nothing is lost without it.
      sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
      notWrittenBack_ = 0;
    }
    lock.lock();
    failed_ = !written;
    writing_ = false;
    if (callerWaits_) written_.notify_one();
  }
}
