// The host's print spooler: `lp -s`, found through PATH and never through a
// shell, reading a document from a pipe. While a spooler runs, a signal that
// ends the process kills it first (from the platform's fatal-signal
// routines, whichever platform handler takes the signal), so that the pipe closing with the process
// is never read as a complete document.
#ifndef PLATFORM_SPOOLER_H_
#define PLATFORM_SPOOLER_H_

#include <sys/types.h>

#include "platform/dos_error.h"

// Whether StartSpooler can find lp: an executable regular file lp in a
// directory of PATH (without PATH, the C library's default path). Returns 0;
// or says on standard error why lp cannot be started, as StartSpooler does,
// and returns a DOS error number.
DosError FindSpooler();

// Starts lp reading from a new pipe: sets fd to the pipe's writing end and
// spooler to the process, and returns 0; or says on standard error why lp
// could not be started and returns a DOS error number.
DosError StartSpooler(int& fd, pid_t& spooler);

// Waits for the spooler, whose pipe is closed; true when it exited with 0.
bool WaitForSpooler(pid_t spooler);

// Ends the spooler before it can see the end of its input, which would
// queue the job: asked to end first, then killed if it has not within a
// second; and reaped.
void CancelSpooler(pid_t spooler);

#endif  // PLATFORM_SPOOLER_H_
