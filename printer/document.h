// The PostScript document: the output driver, the prologue that defines the
// page model (fonts, header, footer, page breaks, the `n` line procedure)
// and the closing comment.
#ifndef PRINTER_DOCUMENT_H_
#define PRINTER_DOCUMENT_H_

#include "platform/text_file.h"

// Opens PrinterSettings.OutputName (replacing a file of that name), writes
// the prologue, every message file from PrinterSettings.FirstFile to the
// last argument with its slashes turned into backslashes, and the trailer,
// then closes the output. An output that cannot be opened ends the run:
// "could not write to " + the name and the usage text.
void PrintAllFiles();

// The 63 prologue lines.
void WritePrologue(TextFile& output);

// The closing comment "% done".
void WriteTrailer(TextFile& output);

#endif  // PRINTER_DOCUMENT_H_
