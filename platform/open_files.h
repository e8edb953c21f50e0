// The text files open in the process (text_file.h). Those still open when
// it ends are closed then, so that what was written reaches the file or
// the printer; console text held back while the screen was shown
// (internal/console.h) is written after them.
#ifndef PLATFORM_OPEN_FILES_H_
#define PLATFORM_OPEN_FILES_H_

class TextFile;

void AddOpenFile(TextFile& file);
void RemoveOpenFile(TextFile& file);

// Closes a file still open when the process ends, without a report; part
// of the text file services.
void CloseAtProcessEnd(TextFile& file);

#endif  // PLATFORM_OPEN_FILES_H_
