// Printing report pages: the print dialog, then the chosen pages onto the chosen printer or into a
// PDF file, each page on paper of its own size.
#pragma once

#include "report/ReportModel.h"

// Asks with the print dialog (the printer or a PDF file, all pages or a range, copies) and prints
// what it asks; false when the user cancelled. A printer's failure raises EPrinter and leaves no
// file behind.
bool ReportPrintWithDialog(const TReportDocument& document, const String& title);
// Prints pages fromPage .. toPage (from 1, kept within the document) copies times, each copy whole
// before the next, onto Printer() as it is set up.
void ReportPrintPages(const TReportDocument& document, int fromPage, int toPage, int copies, const String& title);
