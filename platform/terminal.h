// The user's terminal as the machine's screen and keyboard: /dev/tty when it
// can be opened, so that standard input and output stay free for the
// caller; with no terminal at all, standard output and standard input.
//
// At the first screen operation the terminal switches to its alternate
// screen, which then shows the virtual screen (see renderer.h), and, on
// /dev/tty, to mouse reports (mouse.h) and Alt as Esc and the key; updates
// are sent before every key read, and everything is redrawn after
// SIGWINCH. A terminal whose TERM is dumb, empty or unset ends the process
// there with exit code 1 and one line on standard error, before anything
// is sent. With RequireWholeScreen (screen.h), a terminal smaller than the
// screen shows a notice instead and passes only Esc on. At the first key
// read or screen operation the keyboard goes into raw mode (no echo, no
// line editing, Ctrl-C as a byte, which is the Ctrl-Break).
//
// The terminal is given back (mouse and Alt modes as they were, colours
// reset, cursor shown, alternate screen left, modes restored) at every end:
// EndProcess and RuntimeError through AtProcessEnd, and SIGINT, SIGTERM and
// SIGHUP through their handlers, which restore and exit at once with 255
// for SIGINT (a break) and 128 + the signal number for the others, as a
// shell reports a death by signal. Every other signal whose default action
// ends the process (SIGQUIT, SIGALRM, SIGUSR1, SIGSEGV...) restores and
// then ends it by that default action, unless the signal was ignored or
// handled already at the first use. A signal the caller ignored stays
// ignored, SIGINT, SIGTERM and SIGHUP too.
//
// Job control: SIGTSTP, SIGTTIN and SIGTTOU give the terminal back and then
// stop the process; when it is continued in the foreground it sets its
// modes and the alternate screen again and redraws the whole screen, and
// in the background it leaves the terminal alone: waiting for keys, it
// stops again (SIGTTOU) until it is brought back, or finds itself brought
// back already (fg of a running job sends no SIGCONT) and takes it.
#ifndef PLATFORM_TERMINAL_H_
#define PLATFORM_TERMINAL_H_

#include "platform/machine.h"

Machine& TerminalMachine();

#endif  // PLATFORM_TERMINAL_H_
