// Reading files ahead: the files a program is about to open for reading
// one after the other are opened and read on a thread of their own, a few
// files before their turn, so that the host's work on them overlaps with
// the program's work on the files before them. Only regular files that a
// plain name names as its exact host name (PlainHostPath in dos_path.h)
// are read ahead, and only their first 64 KiB; every other name, and a
// file whose stat, open or read fails on that thread, is opened at its
// turn as it would be without reading ahead.
#ifndef PLATFORM_READ_AHEAD_H_
#define PLATFORM_READ_AHEAD_H_

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/buffer_pool.h"
#include "platform/host_io.h"
#include "strutil/short_str.h"

// A file read ahead: its first bytes and, unless they were all of it, the
// open descriptor for the rest.
struct FileReadAhead {
  int Fd = -1;        // -1: read to its end and closed
  struct stat Info;   // of the file as it was opened
  PooledBuffer Head;  // the bytes read: Head.Data()[0, HeadSize)
  size_t HeadSize = 0;
  SizedEnd End;  // of the rest
};

// Starts reading the files of names ahead, in that order, in place of any
// list before.
void StartReadAhead(std::vector<std::string> names);

// Takes the next file of the list: true when name is the list's next name
// and its file was read ahead, which then belongs to the caller. A name
// other than the next one ends the reading ahead.
bool TakeReadAhead(const ShortStr<>& name, FileReadAhead& file);

#endif  // PLATFORM_READ_AHEAD_H_
