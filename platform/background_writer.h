// Writing a host descriptor on a thread of its own, so that the caller goes
// on filling buffers while the host takes the ones before. Buffers are
// written whole and in the order they are handed over; once a write has
// failed, nothing more is written, and the calls that follow say so.
// Every few megabytes the thread also starts the host's writeback of what
// it wrote (sync_file_range, without waiting), so that a file system that
// writes a file back at its close (ext4, after the file was cut to zero
// length) finds little left to do there, on the caller's thread.
#ifndef PLATFORM_BACKGROUND_WRITER_H_
#define PLATFORM_BACKGROUND_WRITER_H_

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

class BackgroundWriter {
 public:
  // Writes to fd, which outlives the writer, with at most inFlight buffers
  // handed over and not yet written.
  BackgroundWriter(int fd, int inFlight) : fd_(fd), inFlight_(size_t(inFlight)) {}
  ~BackgroundWriter();  // waits for the buffers handed over
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  // Waits until fewer than inFlight buffers are waiting to be written;
  // then, when every write so far succeeded, takes text to be written and
  // returns true, else returns false. The caller leaves text as it is until
  // inFlight more buffers are handed over, or Finish returns.
  bool Hand(std::string_view text);

  // Waits until every buffer handed over is written; whether every write
  // succeeded.
  bool Finish();

 private:
  void Run();

  const int fd_;
  const size_t inFlight_;
  std::mutex mutex_;
  // The thread is woken once a few buffers wait, or when Finish waits; the
  // caller once the thread has written what it waits for.
  std::condition_variable toWrite_, written_;
  std::deque<std::string_view> waiting_;  // handed over, not yet taken
  bool writing_ = false;                  // the thread writes one taken
  bool threadWaits_ = false, callerWaits_ = false;
  bool finishing_ = false, failed_ = false, stopping_ = false;
  size_t notWrittenBack_ = 0;  // bytes written since the last writeback began; the thread's
  std::thread thread_;         // started by the first Hand
};

#endif  // PLATFORM_BACKGROUND_WRITER_H_
