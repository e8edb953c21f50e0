// The DOS error numbers the platform reports.
#ifndef PLATFORM_DOS_ERROR_H_
#define PLATFORM_DOS_ERROR_H_

// DOS-style error numbers: what tested opens and searches return (0 for
// success), and the exit codes of RuntimeError.
enum DosError : int {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kNotEnoughMemory = 8,
  kInvalidAccess = 12,  // a file mode whose access is not read, write or both
  kNoMoreFiles = 18,
  kReadFault = 100,
  kWriteFault = 101,
  kFileNotOpen = 103,
  kHeapFull = 203,
};

#endif  // PLATFORM_DOS_ERROR_H_
