// The process's side for the rest of the platform (see process.h).
#ifndef PLATFORM_INTERNAL_PROCESS_H_
#define PLATFORM_INTERNAL_PROCESS_H_

#include <string_view>

// After a host call that failed: when it failed for want of memory (errno
// ENOMEM), ends the process with runtime error 203 as operator new does,
// rather than letting the failure pass for a missing or unreadable file.
void EndIfOutOfMemory(int hostErrno);

// The exit code the process is ending with, while the end-of-process
// routines run; 0 before.
int EndingCode();

// Writes "<program>: " + text and a line end to standard error: a host
// failure that the DOS error returned to the program cannot tell.
void WriteErrorLine(std::string_view text);

// Registers a routine that EndProcess runs before exiting (the renderer's
// terminal restore). Routines run once, last registered first.
void AtProcessEnd(void (*routine)());

// Registers a routine that must run when a signal ends the process, from
// the signal handler: it may only make async-signal-safe calls. Each
// platform handler of such a signal runs them all, so the terminal is given
// back and print jobs are cancelled whichever part installed the handler.
// Registering a routine again changes nothing.
void AtFatalSignal(void (*routine)());

// Runs the routines registered with AtFatalSignal; for signal handlers.
void RunFatalSignalRoutines();

// Makes a write to a pipe whose reader went away fail, to be reported as a
// write failure, instead of killing the process without a word (SIGPIPE).
void LetBrokenPipesFail();

#endif  // PLATFORM_INTERNAL_PROCESS_H_
