#include "platform/hostpath_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/dos_path.h"
#include "platform/drives.h"
#include "platform/host_io.h"
#include "platform/internal/drives.h"
#include "platform/internal/process.h"
#include "platform/process.h"

namespace {

constexpr char kUsage[] = "usage: hostpath [--help] [--version] [--] [dos-path ...]\n";
constexpr char kHelp[] =
    "Prints the host path that each DOS path names under the drive map of the\n"
    "environment variable DOSDRIVES (default C=/), one per line. Drive letters,\n"
    "the current directory, \"..\", 8.3 names in any case and ~N aliases resolve\n"
    "as pscribe and dirpick resolve them. Without a dos-path the DOS paths are\n"
    "read from standard input, one per line (CR LF or LF); an empty line gives\n"
    "an empty line.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         every later argument is a DOS path\n"
    "\n"
    "Exit codes: 0 every path was found, 1 some path names nothing (a line on\n"
    "standard error says why), 2 a usage error.\n";

void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The length of the UTF-8 character that starts at text[i], or 0 where no
// complete one does.
size_t Utf8Length(std::string_view text, size_t i) {
  auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(i);
  size_t length = lead < 0x80                    ? 1
                  : lead >= 0xC2 && lead <= 0xDF ? 2
                  : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                 : 0;
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string ShownOnTerminal(std::string_view dosPath) {
  std::string shown;
  for (size_t i = 0; i < dosPath.size();) {
    size_t length = Utf8Length(dosPath, i);
    unsigned char lead = static_cast<unsigned char>(dosPath[i]);
    bool control =
        lead < 32 || lead == 127 ||
        (lead == 0xC2 && length == 2 && static_cast<unsigned char>(dosPath[i + 1]) < 0xA0);
    if (length == 0 || control) {
      shown += '?';
      i += length == 0 ? 1 : length;
    } else {
      shown.append(dosPath.substr(i, length));
      i += length;
    }
  }
  return shown;
}

namespace {

// A message goes out in one write, so that the lines of runs sharing
// standard error stay whole.
void WriteMessage(const std::string& text) { WriteAll(STDERR_FILENO, text); }

bool Fail(std::string_view dosPath, const std::string& why) {
  WriteMessage("hostpath: " + ShownOnTerminal(dosPath) + ": " + why + "\n");
  return false;
}

// The longest DOS path, and how much of a longer one its message shows.
constexpr size_t kMaxPath = ShortStr<>::kCapacity;
constexpr size_t kShownStart = 32;

// Host names hold any byte but '/' and NUL: on a terminal their controls
// are shown as in messages, so that they cannot act on it; a file or pipe
// gets the exact name.
bool ToTerminal = false;

// Writes the host path of dosPath and a line end; false, with the reason on
// standard error, when it names no host file or directory.
bool PrintHostPath(std::string_view dosPath) {
  if (dosPath.empty()) {
    Write("\n");
    return true;
  }
  // A longer path would be cut to one that may name another file.
  if (dosPath.size() > kMaxPath) {
    return Fail(std::string(dosPath.substr(0, kShownStart)) + "...", "longer than 255 characters");
  }
  ShortStr<> path(dosPath);
  if (DeviceNamed(path) != nullptr) return Fail(dosPath, "a DOS device, not a file");
  std::string hostPath;
  switch (HostPathOf(path, PathUse::kExisting, hostPath)) {
    case 0:
      break;
    case kFileNotFound:
      return Fail(dosPath, "file not found");
    default:
      if (uint8_t drive = DriveOfPath(path); DriveRoot(drive).empty()) {
        return Fail(dosPath, std::string("drive ") + char('A' + drive - 1) + ": is not mapped");
      }
      return Fail(dosPath, "path not found");
  }
  // Its own line could not tell where it ends.
  if (hostPath.find('\n') != std::string::npos) {
    return Fail(dosPath, "its host path holds a line break");
  }
  Write(ToTerminal ? ShownOnTerminal(hostPath) : hostPath);
  Write("\n");
  return true;
}

// Reads the next line of standard input without its line end (LF or CR LF)
// into line, keeping at most two bytes more than the longest path, so that
// a line of any length takes no more memory; false at the end of the input.
bool ReadLine(std::string& line) {
  constexpr size_t kKept = kMaxPath + 2;  // the path, a CR, and one more
  line.clear();
  bool cut = false;
  int c;
  while ((c = getc_unlocked(stdin)) != EOF && c != '\n') {
    if (line.size() < kKept) {
      line += char(c);
    } else {
      cut = true;
    }
  }
  if (c == EOF && line.empty() && !cut) return false;
  if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

[[noreturn]] void UsageError(const std::string& message) {
  WriteMessage("hostpath: " + message + "\n" + kUsage);
  EndProcess(2);
}

}  // namespace

void RunHostpath(int argc, char** argv) {
  LetBrokenPipesFail();
  ToTerminal = isatty(STDOUT_FILENO);
  std::vector<std::string_view> paths;
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      paths.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "--help") {
      Write(kUsage);
      Write(kHelp);
      EndProcess(0);
    } else if (arg == "--version") {
      Write("hostpath (dostools) " HOSTPATH_VERSION "\n");
      EndProcess(0);
    } else {
      UsageError("unknown option: " + ShownOnTerminal(arg));
    }
  }

  bool allFound = true;
  if (!paths.empty()) {
    for (std::string_view path : paths) allFound = PrintHostPath(path) && allFound;
  } else {
    for (std::string line; ReadLine(line);) allFound = PrintHostPath(line) && allFound;
    if (std::ferror(stdin)) RuntimeError(kReadFault, "standard input");
  }
  EndProcess(allFound ? 0 : 1);
}
