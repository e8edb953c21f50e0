// The entry of the overlay pscribe-pdf, which pscribe loads for -l pdf.
#include "printer/pdf_document.h"

extern "C" DocumentFormat* PscribeNewPdfFormat() { return MakePdfFormat().release(); }
