// The PDF document: each message decoded as a mail reader shows it and
// drawn on the pages of the PostScript document (the From line in bold
// 16 pt at the top, the Date and "Page n" at the bottom, lines from 720 down
// by the face's line step, a new page below 100, the plain face after a
// page break, wrapping at 90 columns), on the system's paper size, with a
// bookmark per message and the title and creation date in the document
// information. Pages are written as they fill; the fonts at the end.
#ifndef PRINTER_PDF_DOCUMENT_H_
#define PRINTER_PDF_DOCUMENT_H_

#include <memory>

#include "printer/document_format.h"

std::unique_ptr<DocumentFormat> MakePdfFormat();

#endif  // PRINTER_PDF_DOCUMENT_H_
