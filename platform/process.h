// Ending the process. Every way out goes through here, so that the terminal
// is given back (alternate screen left, modes restored) before the exit.
#ifndef PLATFORM_PROCESS_H_
#define PLATFORM_PROCESS_H_

#include <string_view>

#include "platform/dos_error.h"

// Called first by every program. Opens descriptors 0, 1 and 2 on /dev/null
// where the caller left them closed, so that no file opened later takes the
// place of standard output; and from then on a host allocation that fails
// (operator new) ends the process with runtime error 203.
void StartProcess();

// Flushes standard output, runs the end-of-process routines and exits.
[[noreturn]] void EndProcess(int code);

// The report for a failure the program does not test: writes
// "Runtime error NNN at <where>." and a line end to standard error, then
// ends the process with exit code `code`. `where` names the operation.
[[noreturn]] void RuntimeError(int code, std::string_view where);

#endif  // PLATFORM_PROCESS_H_
