/*
 * Implements the preview control's tie to a report, printing, double-click handling and editing of
 * one prepared page. Attach links a report without binding it (FBound false); SetReport and Init
 * bind. The report's SetPreview drives Attach, and FreeNotification clears FReport when the report
 * is removed. Edit runs a designer on a copy of the current page and writes it back only when
 * saved.
 */
#include "report4/frxPreview.h"

#include "report/ReportPrint.h"
#include "vcl/SysUtils.h"

#include <memory>

namespace {

// The designer on a copy of one prepared page: saving puts the copy in place of the shown page.
class TfrxPageDesigner : public TReportDesigner {
public:
    TfrxPageDesigner(TfrxPreviewPages* pages, int index) : TReportDesigner(nullptr), FPages(pages), FIndex(index) {
        // The page is copied by value. Edit checks that the index is valid before constructing
        // this designer.
        FCopy.Pages.push_back(*pages->Page(index));
        FCopy.Base = pages->Document().Base;
        SetFormat(dfFr3);
        SetAllowLoad(false);
        // With loading and Save As off, the only way out is a save into WriteDocument.
        SaveAsItem()->SetVisible(false);
        Open(&FCopy, "Страница " + IntToStr(index + 1));
    }
    bool Stored() const { return FStored; }

protected:
    void WriteDocument(const String&) override {
        TReportPage* shown = FPages->Page(FIndex);
        // The prepared pages may have changed while the editor was open, so the index is checked
        // again.
        if (!shown || FCopy.Pages.empty()) throw EReportError("Страницы " + IntToStr(FIndex + 1) + " больше нет");
        *shown = FCopy.Pages.front();
        FStored = true;
    }

private:
    TfrxPreviewPages* FPages;
    int FIndex;
    TReportDocument FCopy;
    bool FStored = false;
};

}  // namespace

void TfrxPreview::Attach(TfrxReport* report) {
    if (FReport == report) return;
    if (FReport) {
        // The old report's preview slot is cleared only if it still names this control.
        if (FReport->FPreview == this) FReport->FPreview = nullptr;
        FReport->RemoveFreeNotification(this);
    }
    FReport = report;
    // A newly attached report is unbound until SetReport or Init binds it.
    FBound = false;
    if (report) report->FreeNotification(this);
    PagesChanged();
}

void TfrxPreview::SetReport(TfrxReport* value) {
    Attach(value);
    FBound = value != nullptr;
    PagesChanged();
}

void TfrxPreview::Init() {
    if (!FReport) return;
    FBound = true;
    PagesChanged();
    // Init shows the first page and then fires OnPageChanged with that page number.
    First();
    DoPageChanged();
}

const TReportDocument* TfrxPreview::Pages() const {
    const TfrxPreviewPages* pages = PreviewPages();
    return pages ? &pages->Document() : nullptr;
}

void TfrxPreview::DoPageChanged() {
    if (OnPageChanged) OnPageChanged(this, PageNo());
}

void TfrxPreview::Print() {
    const TReportDocument* pages = Pages();
    if (!pages || pages->PageCount() == 0) return;
    // The title is the file name without its folder, so a report file "C:\r\sales.fr3" gives
    // "sales.fr3".
    const String title = FReport && !FReport->FileName().empty() ? ExtractFileName(FReport->FileName()) : "Отчёт";
    ReportPrintWithDialog(*pages, title);
}

bool TfrxPreview::Edit() {
    TfrxPreviewPages* pages = PreviewPages();
    // PageNo counts from 1, so the page index is PageNo - 1; a page that is gone makes Edit answer
    // false.
    if (!pages || PageNo() < 1 || !pages->Page(PageNo() - 1)) return false;
    std::unique_ptr<TfrxPageDesigner> designer(Construct<TfrxPageDesigner>(pages, PageNo() - 1));
    designer->ShowModal();
    // Closing without a save leaves the pages untouched and redraws nothing.
    if (!designer->Stored()) return false;
    PagesChanged();
    Invalidate();
    return true;
}

void TfrxPreview::DblClick() {
    TReportPreviewView::DblClick();
    if (!FReport || !FReport->OnDblClickObject || !PreviewPages()) return;
    const TPoint at = LastMousePos();
    TReportObject* object = ObjectAt(at.x, at.y);
    if (!object) return;
    // The view lives only until this method returns, so a handler must not keep it.
    std::unique_ptr<TfrxView> view = TfrxView::CreateFor(object);
    bool modified = false;
    FReport->OnDblClickObject(view.get(), mbLeft, LastMouseShift(), modified);
    // The pages are redrawn only when the handler set modified.
    if (!modified) return;
    PagesChanged();
    Invalidate();
}

void TfrxPreview::Notification(TComponent* component, TOperation operation) {
    TReportPreviewView::Notification(component, operation);
    if (operation == opRemove && component == FReport) {
        FReport = nullptr;
        FBound = false;
        PagesChanged();
    }
}

// ---- The report's side -----------------------------------------------------------------------------

void TfrxReport::SetPreview(TfrxPreview* value) {
    if (FPreview == value) return;
    // Detaching the old preview also clears FPreview through Attach's check, before the new one
    // attaches.
    if (FPreview) FPreview->Attach(nullptr);
    if (value) value->Attach(this);
    FPreview = value;
}

void TfrxReport::ShowPreparedReport() {
    // Without a preview there is nothing to show.
    if (FPreview) FPreview->Init();
}
