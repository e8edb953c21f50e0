// Host file identities: whether two DOS names name one host file.
#ifndef PLATFORM_FILE_ID_H_
#define PLATFORM_FILE_ID_H_

#include <cstdint>
#include <string>
#include <vector>

#include "strutil/short_str.h"

// A host file's identity: equal for two names of one file.
struct FileId {
  uint64_t Device;
  uint64_t Inode;
  bool operator==(const FileId&) const = default;
};

// The identity of the existing host file that name names (through any path,
// alias or link); false for a device name or a name that names nothing.
bool FileIdOf(ShortStr<> name, FileId& id);

// The identity of what TextReset of name reads: as FileIdOf, and for CON the
// terminal or, without one, standard input.
bool InputFileIdOf(ShortStr<> name, FileId& id);

// Whether InputFileIdOf of any of names gives id. The names in the current
// directory are looked at on several threads.
bool AnyInputIs(const std::vector<std::string>& names, const FileId& id);

#endif  // PLATFORM_FILE_ID_H_
