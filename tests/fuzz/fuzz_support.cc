/*
 * Reports failed properties, gives plain line splitting to compare results with, and prepares
 * files and standard error for the code under test. The line readers build on each other:
 * TextLines cuts the bytes at byte 26 before Lines splits them, and LinePieces divides the result.
 * DriveDTree and QuietStderr change state of the whole process.
 */
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/test_hooks.h"

void PropertyFailed(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "PROPERTY FAILED: %.*s\n%.*s\n", int(property.size()), property.data(),
               int(detail.size()), detail.data());
  std::abort();
}

std::string Shown(std::string_view bytes) {
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += char(c);
    } else if (c >= 32 && c < 127) {
      shown += char(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      shown += hex;
    }
  }
  return shown + "\"";
}

std::vector<std::string> Lines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Without another line end the search gives npos, which min turns into the end of bytes.
    size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
    lines.emplace_back(bytes.substr(pos, end - pos));
    pos = end;
    // CR LF is skipped as one line end, so "a\r\n\nb" gives "a", "" and "b".
    if (pos < bytes.size()) pos += bytes.substr(pos, 2) == "\r\n" ? 2 : 1;
  }
  return lines;
}

std::vector<std::string> TextLines(std::string_view bytes) {
  return Lines(bytes.substr(0, bytes.find('\x1a')));
}

std::vector<std::string> LinePieces(std::string_view bytes) {
  std::vector<std::string> pieces;
  for (const std::string& line : TextLines(bytes)) {
    size_t pos = 0;
    // Testing after the push gives an empty line its piece; 255 characters make one piece, 256
    // make two.
    do {
      pieces.push_back(line.substr(pos, 255));
      pos += 255;
    } while (pos < line.size());
  }
  return pieces;
}

const TempTree& DriveDTree() {
  static TempTree tree;
  static const bool ready = [] {
    // Runs only at the first call, so later calls do not restore a changed map.
    ClearDriveMap();
    MapDrive('D', tree.root());
    return true;
  }();
  (void)ready;
  return tree;
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || close(fd) != 0) {
    PropertyFailed("writing a host file", path);
  }
}

QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDERR_FILENO);
  close(null);
}

QuietStderr::~QuietStderr() {
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}
