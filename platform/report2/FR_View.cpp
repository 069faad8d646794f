#include "report2/FR_View.h"

void TfrPreview::Connect(TfrReport* report) {
    if (FReport != report) {
        if (FReport) FReport->RemoveFreeNotification(this);
        FReport = report;
        if (report) report->FreeNotification(this);
    }
    PagesChanged();
    if (PageCount() > 0) First();
}

const TReportDocument* TfrPreview::Pages() const { return FReport ? &FReport->EMFPages()->Document() : nullptr; }

void TfrPreview::DoPageChanged() {
    if (OnPageChanged) OnPageChanged(this, PageNo());
}

void TfrPreview::Notification(TComponent* component, TOperation operation) {
    TReportPreviewView::Notification(component, operation);
    if (operation == opRemove && component == FReport) {
        FReport = nullptr;
        PagesChanged();
    }
}

TfrPreviewForm::TfrPreviewForm(TComponent* owner) : TForm(owner), FPreview(new TfrPreview(this)) {
    FPreview->SetParent(this);
    FPreview->SetAlign(alClient);
}
