// The toolkit's print dialog behind TPrintDialog.
#pragma once

#include "vcl/Dialogs.h"

// Runs the toolkit's print dialog over the application's Printer() and the dialog's settings;
// OK takes the chosen printer (or PDF file) into Printer() and the pages and copies into the
// arguments.
bool vclRunPrintDialog(TPrintDialog* owner, int& copies, TPrintRange& range, int& fromPage, int& toPage);
