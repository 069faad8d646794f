#include "report4/frxPreview.h"

void TfrxPreview::SetReport(TfrxReport* value) {
    if (FReport == value) return;
    if (FReport) FReport->RemoveFreeNotification(this);
    FReport = value;
    if (value) value->FreeNotification(this);
    PagesChanged();
}

const TReportDocument* TfrxPreview::Pages() const {
    return FReport ? &FReport->PreviewPages()->Document() : nullptr;
}

void TfrxPreview::DoPageChanged() {
    if (OnPageChanged) OnPageChanged(this, PageNo());
}

void TfrxPreview::Notification(TComponent* component, TOperation operation) {
    TReportPreviewView::Notification(component, operation);
    if (operation == opRemove && component == FReport) {
        FReport = nullptr;
        PagesChanged();
    }
}
