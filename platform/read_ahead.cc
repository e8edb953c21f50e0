#include "platform/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/buffer_pool.h"
#include "platform/dos_path.h"
#include "platform/host_io.h"
#include "platform/parallel_work.h"

namespace {

// How many files the thread may have read before their turn, how few it
// waits for before it goes on (each wake-up costs), and how much of each
// file it reads: the rest of a longer file is read at its turn.
constexpr size_t kFilesAhead = 64;
constexpr size_t kFilesLeftToGoOn = 16;
constexpr size_t kHeadLimit = 64 * 1024;

// The heads' buffers: those of most files are taken again by the thread
// once their files are closed; a head of more is a buffer of its own. Room
// for the files ahead and a few open at once.
BufferPool& HeadBuffers() {
  static auto* pool = new BufferPool(16 * 1024, kFilesAhead + 8);  // used to the process end
  return *pool;
}

// Opens and reads the regular file at hostPath as a file read for reading
// reads it, to the end that its size at the open tells (SizedEnd in
// host_io.h) or kHeadLimit bytes. The stat before the open keeps this
// thread from opening anything else (a pipe, a device), where an open may
// wait or act; the open cannot wait on what took that name since.
bool ReadFileAhead(const std::string& hostPath, FileReadAhead& file) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
    return false;
  }
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  if (fstat(fd, &file.Info) != 0 || !S_ISREG(file.Info.st_mode) || file.Info.st_size == 0) {
    close(fd);
    return false;
  }
  // One byte more than the size, so that a file of that size ends at a
  // short read.
  const size_t wanted = std::min(size_t(file.Info.st_size) + 1, kHeadLimit);
  file.Head = HeadBuffers().Take(wanted);
  file.End = SizedEnd(file.Info.st_size);
  bool ended = false;
  while (file.HeadSize < wanted && !ended) {
    const size_t asked = wanted - file.HeadSize;
    const ssize_t count = ReadSome(fd, file.Head.Data() + file.HeadSize, asked);
    if (count < 0) {
      close(fd);
      return false;
    }
    file.HeadSize += size_t(count);
    ended = file.End.Ended(asked, size_t(count));
  }
  if (ended) {
    close(fd);
    file.Fd = -1;
    return true;
  }
  // The rest is read at its turn, without O_NONBLOCK.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return false;
  }
  file.Fd = fd;
  return true;
}

struct Entry {
  std::string Name;
  std::string HostPath;  // empty: not to be read ahead
  bool Read = false;     // read ahead, into its slot: set by the thread before it is ready
};

// The thread and the taker share no lock on their way: each side moves its
// own counter on (ready_, taken_), reads the other's, and takes mutex_ only
// to sleep or to wake the other side. A side about to sleep first says so
// in its flag, then checks the counter again under mutex_; the other side
// moves its counter, then reads the flag (all sequentially consistent), so
// either the sleeper sees the new count or the waker sees the flag and
// wakes it, under mutex_ so that the wake cannot come between the check
// and the sleep.
class ReadAheadList {
 public:
  explicit ReadAheadList(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  ~ReadAheadList();
  ReadAheadList(const ReadAheadList&) = delete;
  ReadAheadList& operator=(const ReadAheadList&) = delete;

  // Starts the thread; false when there is none to be had.
  bool Start();

  // As TakeReadAhead; sets ended once no file is left to take.
  bool Take(const ShortStr<>& name, FileReadAhead& file, bool& ended);

 private:
  void Run();
  // Where entries_[i] is read: the thread reads an entry only while it is
  // fewer than kFilesAhead past the first not taken, so the entry before
  // in that slot was taken, and moved out before taken_ passed it.
  FileReadAhead& SlotOf(size_t i) { return slots_[i % kFilesAhead]; }

  std::vector<Entry> entries_;
  FileReadAhead slots_[kFilesAhead];
  std::atomic<size_t> ready_ = 0;  // the entries before it are read ahead or given up
  std::atomic<size_t> taken_ = 0;  // the entries before it are taken
  std::atomic<bool> stopping_ = false;
  // Each side wakes the other only when it waits: the thread once few of
  // the files ahead are left, the taker once its file is ready.
  std::mutex mutex_;
  std::condition_variable roomAhead_, entryReady_;
  std::atomic<bool> readerWaits_ = false;  // for room to read entries_[readerAt_]
  std::atomic<size_t> readerAt_ = 0;
  std::atomic<bool> takerWaits_ = false;
  std::thread reader_;
};

ReadAheadList::~ReadAheadList() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomAhead_.notify_one();
  if (reader_.joinable()) reader_.join();
  for (size_t i = taken_; i < ready_; ++i) {
    if (entries_[i].Read && SlotOf(i).Fd >= 0) close(SlotOf(i).Fd);
  }
}

bool ReadAheadList::Start() {
  return StartWithSignalsBlocked(reader_, [this] { Run(); });
}

void ReadAheadList::Run() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i >= taken_ + kFilesAhead) {
      std::unique_lock<std::mutex> lock(mutex_);
      readerAt_ = i;
      readerWaits_ = true;
      roomAhead_.wait(lock, [&] { return stopping_ || i < taken_ + kFilesLeftToGoOn; });
      readerWaits_ = false;
    }
    if (stopping_) return;
    Entry& entry = entries_[i];
    if (!entry.HostPath.empty()) {
      FileReadAhead file;
      entry.Read = ReadFileAhead(entry.HostPath, file);
      if (entry.Read) SlotOf(i) = std::move(file);
    }
    ready_ = i + 1;
    if (takerWaits_) {
      std::lock_guard<std::mutex> lock(mutex_);
      entryReady_.notify_one();
    }
  }
}

bool ReadAheadList::Take(const ShortStr<>& name, FileReadAhead& file, bool& ended) {
  const size_t at = taken_;
  Entry& entry = entries_[at];
  if (entry.Name != name.view()) {
    ended = true;
    return false;
  }
  if (!entry.HostPath.empty() && ready_ <= at) {
    std::unique_lock<std::mutex> lock(mutex_);
    takerWaits_ = true;
    entryReady_.wait(lock, [&] { return ready_ > at; });
    takerWaits_ = false;
  }
  const bool read = entry.Read;
  if (read) file = std::move(SlotOf(at));
  taken_ = at + 1;
  ended = at + 1 == entries_.size();
  if (readerWaits_ && readerAt_ < at + 1 + kFilesLeftToGoOn) {
    std::lock_guard<std::mutex> lock(mutex_);
    roomAhead_.notify_one();
  }
  return read;
}

std::unique_ptr<ReadAheadList>& CurrentList() {
  // Never destroyed at the process end, where the thread may still run.
  static auto* list = new std::unique_ptr<ReadAheadList>;
  return *list;
}

}  // namespace

void StartReadAhead(std::vector<std::string> names) {
  std::unique_ptr<ReadAheadList>& list = CurrentList();
  list.reset();
  std::vector<Entry> entries(names.size());
  bool any = false;
  for (size_t i = 0; i < names.size(); ++i) {
    Entry& entry = entries[i];
    PlainHostPathOfText(names[i], entry.HostPath);
    entry.Name = std::move(names[i]);
    any = any || !entry.HostPath.empty();
  }
  if (!any) return;
  list = std::make_unique<ReadAheadList>(std::move(entries));
  if (!list->Start()) list.reset();
}

bool TakeReadAhead(const ShortStr<>& name, FileReadAhead& file) {
  std::unique_ptr<ReadAheadList>& list = CurrentList();
  if (!list) return false;
  bool ended = false;
  const bool taken = list->Take(name, file, ended);
  if (ended) list.reset();
  return taken;
}
