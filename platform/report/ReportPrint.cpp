/*
 * Prints a report document's pages on the system printer, either after a print dialog asks for a
 * page range and copy count, or directly for a given range. Each sheet takes its page's paper size
 * before it starts, and the renderer draws the page at a zoom that turns 96 dpi pixels into
 * printer dots.
 */
#include "report/ReportPrint.h"

#include "report/ReportRenderer.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Printers.h"

#include <algorithm>

namespace {

// The hourglass while the pages are drawn.
class BusyCursor {
public:
    // Saves the current cursor so the destructor restores it even when printing throws.
    BusyCursor() : FSaved(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~BusyCursor() { Screen->SetCursor(FSaved); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    TCursor FSaved;
};

}  // namespace

bool ReportPrintWithDialog(const TReportDocument& document, const String& title) {
    const int count = document.PageCount();
    if (count == 0) return false;
    Printer()->SetTitle(title);
    TPrintDialog dialog(nullptr);
    dialog.SetOptions(poPageNums);
    dialog.SetMinPage(1);
    dialog.SetMaxPage(count);
    dialog.SetFromPage(1);
    dialog.SetToPage(count);
    if (!dialog.Execute()) return false;
    const bool range = dialog.PrintRange() == prPageNums;
    ReportPrintPages(document, range ? dialog.FromPage() : 1, range ? dialog.ToPage() : count, dialog.Copies(), title);
    return true;
}

void ReportPrintPages(const TReportDocument& document, int fromPage, int toPage, int copies, const String& title) {
    // Clamps the range to existing pages: 0 to 50 on a 12-page document prints 1 to 12.
    fromPage = std::max(1, fromPage);
    toPage = std::min(document.PageCount(), toPage);
    if (fromPage > toPage) return;
    TPrinter* printer = Printer();
    printer->SetTitle(title);
    BusyCursor busy;
    bool first = true;
    try {
        // Each copy runs through the whole range, so 2 copies of pages 3 to 4 print 3, 4, 3, 4.
        for (int copy = 0; copy < std::max(1, copies); ++copy) {
            for (int number = fromPage; number <= toPage; ++number) {
                const TReportPage& page = document.Pages[static_cast<std::size_t>(number - 1)];
                printer->SetPaperSize(page.PaperWidth, page.PaperHeight);
                if (first) printer->BeginDoc();
                else printer->NewPage();
                first = false;
                // A 600 dpi printer gives 6.25.
                const double zoom = printer->Resolution() / 96.0;
                TReportRenderer::DrawPage(printer->Canvas(), page, 0, 0, zoom, false);
            }
        }
        printer->EndDoc();
    } catch (...) {
        // Ends the started job before the error passes on.
        printer->Abort();
        throw;
    }
}
