// The command line as DOS gives it: blank-separated words, no quoting.
#ifndef PLATFORM_ARGS_H_
#define PLATFORM_ARGS_H_

#include <cstdint>

#include "strutil/short_str.h"

// Takes the host arguments (argv[0] is the program). Each host argument is
// split further at blanks and control characters (bytes 0-32, 127), and
// empty words are dropped, so no word holds a blank or a line break.
// More than 32767 words, or a word of more than 255 characters, cannot be
// held (a cut file name could name another file): the process then ends
// with runtime error 8.
void SetCommandLine(int argc, const char* const* argv);

// How many words there are.
int16_t ArgCount();

// Word i, counted from 1; empty outside 1..ArgCount.
ShortStr<> ArgText(int16_t i);

#endif  // PLATFORM_ARGS_H_
