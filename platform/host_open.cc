/*
 * Opens host files for DOS names and keeps a process-wide list of output files, by device and
 * inode, that opens for reading are checked against. AddOutput and RemoveOutput maintain the list;
 * OpenExistingFile and OpenConsoleForReading fstat the descriptor they opened and close it when it
 * matches an entry. The two identity functions report the same device and inode pair without
 * leaving a descriptor open.
 */
#include "platform/host_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/dos_path.h"
#include "platform/process.h"
#include "strutil/string_routines.h"

namespace {

struct Output {
  int Fd;
  dev_t Device;
  ino_t Inode;
};

// Allocated once and never freed, so the list stays usable while static objects are destroyed at
// exit.
std::vector<Output>& Outputs() {
  static auto* outputs = new std::vector<Output>;
  return *outputs;
}

// Whether fd, open for reading, is an output file; such a descriptor is
// closed.
bool RefusedAsOutput(int fd, const struct stat& info) {
  if (!IsOutputFile(info)) return false;
  close(fd);
  return true;
}

}  // namespace

bool IsOutputFile(const struct stat& info) {
  for (const Output& output : Outputs()) {
    if (output.Device == info.st_dev && output.Inode == info.st_ino) return true;
  }
  return false;
}

void AddOutput(int fd) {
  struct stat info;
  if (fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    Outputs().push_back({fd, info.st_dev, info.st_ino});
  }
}

void RemoveOutput(int fd) {
  std::vector<Output>& outputs = Outputs();
  // Matches by descriptor, not inode: a file open for output twice stays refused until both
  // entries are gone. Once fd is closed, the host may give its number to another file.
  outputs.erase(std::remove_if(outputs.begin(), outputs.end(),
                               [fd](const Output& output) { return output.Fd == fd; }),
                outputs.end());
}

DosError DosErrorOfOpen(int hostErrno) {
  switch (hostErrno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    default:
      return kAccessDenied;
  }
}

DosError OpenExistingFile(ShortStr<> name, int flags, int& fd, off_t& size) {
  std::string hostPath;
  int opened = -1;
  // Most names given are the host names of files in the current directory:
  // opened as they are, they need no lookup first.
  if (PlainHostPath(name, hostPath)) opened = open(hostPath.c_str(), flags | O_CLOEXEC);
  // Any failure, not only a missing file, leads to the lookup; the error returned is then the
  // lookup's or the second open's.
  if (opened < 0) {
    if (DosError error = HostPathOf(name, PathUse::kExisting, hostPath); error != kNoError) {
      return error;
    }
    opened = open(hostPath.c_str(), flags | O_CLOEXEC);
    if (opened < 0) return DosErrorOfOpen(errno);
  }
  struct stat info;
  // The host lets a directory be opened read-only, so the kind is checked here, on the descriptor
  // itself.
  if (fstat(opened, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(opened);
    return kAccessDenied;
  }
  // An O_RDWR open is checked too, since it can read. RefusedAsOutput has already closed the
  // descriptor when it returns true.
  if ((flags & O_ACCMODE) != O_WRONLY && RefusedAsOutput(opened, info)) return kAccessDenied;
  fd = opened;
  size = info.st_size;
  return kNoError;
}

namespace {

int OpenConsoleInput() {
  int fd = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  // A duplicate, so that closing the result leaves standard input itself open.
  return fd >= 0 ? fd : fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

int OpenConsoleForReading() {
  int fd = OpenConsoleInput();
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && RefusedAsOutput(fd, info)) return -1;
  return fd;
}

bool ConsoleInputIdentity(dev_t& device, ino_t& inode) {
  int fd = OpenConsoleInput();
  struct stat info;
  const bool known = fd >= 0 && fstat(fd, &info) == 0;
  if (fd >= 0) close(fd);
  if (!known) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

bool HostFileIdentity(ShortStr<> name, dev_t& device, ino_t& inode) {
  if (DeviceNamed(name) != nullptr) return false;
  std::string hostPath;
  struct stat info;
  // As OpenExistingFile opens it: a plain name as the exact host name
  // first, which costs one call where a lookup costs two.
  const bool found =
      (PlainHostPath(name, hostPath) && stat(hostPath.c_str(), &info) == 0) ||
      (HostPathOf(name, PathUse::kExisting, hostPath) == 0 && stat(hostPath.c_str(), &info) == 0);
  if (!found) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}
