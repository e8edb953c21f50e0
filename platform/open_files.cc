#include "platform/open_files.h"

#include <algorithm>
#include <vector>

#include "platform/internal/console.h"
#include "platform/internal/process.h"

namespace {

// Never destroyed: a global TextFile may be destroyed after it during
// static destruction and still remove itself.
std::vector<TextFile*>& OpenFiles() {
  static auto* files = new std::vector<TextFile*>;
  return *files;
}
bool EndRoutineRegistered = false;

// Runs after the terminal has been given back: this routine is registered
// at the first open, and the terminal's restore at the first screen
// operation, which comes after the opening of any console file.
void CloseOpenFilesAtEnd() {
  EndRoutineRegistered = false;
  std::vector<TextFile*> files;
  files.swap(OpenFiles());
  for (TextFile* file : files) CloseAtProcessEnd(*file);
  WriteHeldTerminalText();
}

}  // namespace

void AddOpenFile(TextFile& file) {
  OpenFiles().push_back(&file);
  if (!EndRoutineRegistered) {
    EndRoutineRegistered = true;
    AtProcessEnd(CloseOpenFilesAtEnd);
  }
}

void RemoveOpenFile(TextFile& file) {
  std::vector<TextFile*>& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), &file), files.end());
}
