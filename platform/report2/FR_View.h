// The 2.x preview: the control that shows a report's prepared pages (EMFPages) and the preview
// form that holds one in its client area.
#pragma once

#include "report/ReportRenderer.h"
#include "report2/FR_Class.h"
#include "vcl/Forms.h"

#include <functional>

class TfrPreview;

using TfrPageChangedEvent = std::function<void(TfrPreview* sender, int pageNo)>;

// Zoom is in per cent here (100 = real size); pages, navigation and scrolling as TReportPreviewView.
class TfrPreview : public TReportPreviewView {
public:
    explicit TfrPreview(TComponent* owner) : TReportPreviewView(owner) {}

    TfrReport* Report() const { return FReport; }
    // Shows the report's prepared pages from the first page on; null shows none.
    void Connect(TfrReport* report);
    void Disconnect() { Connect(nullptr); }
    // The shown pages; null while no report is connected.
    TfrEMFPages* EMFPages() const { return FReport ? FReport->EMFPages() : nullptr; }

    double Zoom() const { return TReportPreviewView::Zoom() * 100; }
    void SetZoom(double percent) { TReportPreviewView::SetZoom(percent / 100); }
    void OnePage() { SetZoomMode(zmWholePage); }
    void PageWidth() { SetZoomMode(zmPageWidth); }
    void TwoPages() { SetZoomMode(zmManyPages); }
    void Prev() { Prior(); }
    int GetAllPages() const { return PageCount(); }
    // The current page, from 1 (0 without pages).
    int Page() const { return PageNo(); }
    void SetPage(int value) { SetPageNo(value); }

    TfrPageChangedEvent OnPageChanged;

protected:
    const TReportDocument* Pages() const override;
    void DoPageChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TfrReport* FReport = nullptr;
};

// A form whose client area is one TfrPreview.
class TfrPreviewForm : public TForm {
public:
    explicit TfrPreviewForm(TComponent* owner);

    TfrPreview* Preview() const { return FPreview; }
    TfrReport* Report() const { return FPreview->Report(); }
    TfrEMFPages* EMFPages() const { return FPreview->EMFPages(); }

private:
    TfrPreview* FPreview;
};
