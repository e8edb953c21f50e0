// hostpath, the host tool beside the DOS programs: the host path that each
// DOS path names under the drive map, found through the platform's own
// lookup. A host tool: its arguments are not split into DOS words, messages
// go to standard error and lines end in LF.
#ifndef PLATFORM_HOSTPATH_TOOL_H_
#define PLATFORM_HOSTPATH_TOOL_H_

#include <string>
#include <string_view>

// Runs hostpath with the command line given and ends the process: 0 when
// every path was found, 1 when some path names nothing (a line on standard
// error says why), 2 after a usage error. Without a DOS path the paths are
// read from standard input, one a line (LF or CR LF), a line of more than
// 255 characters refused with its start, in constant memory. On a terminal
// a host path's controls show as in ShownOnTerminal; to a file or pipe every byte
// goes as it is.
[[noreturn]] void RunHostpath(int argc, char** argv);

// A text as it may reach a terminal: a C0 or C1 control (also as UTF-8),
// DEL, and a byte that is no part of a UTF-8 character (a C1 control on an
// 8-bit terminal) show as '?', since they would act on the terminal.
std::string ShownOnTerminal(std::string_view text);

#endif  // PLATFORM_HOSTPATH_TOOL_H_
