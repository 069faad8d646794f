// The 4.x preview control: shows the prepared pages of its report, with zoom, page navigation,
// scrolling, the mouse wheel and a context menu of zoom entries.
#pragma once

#include "report/ReportRenderer.h"
#include "report4/frxClass.h"

#include <functional>

class TfrxPreview;

using TfrxPageChangedEvent = std::function<void(TfrxPreview* sender, int pageNo)>;

class TfrxPreview : public TReportPreviewView {
public:
    explicit TfrxPreview(TComponent* owner) : TReportPreviewView(owner) {}

    // The report whose prepared pages the preview shows.
    TfrxReport* Report() const { return FReport; }
    void SetReport(TfrxReport* value);

    // The shown pages (the report's prepared pages); null without a report.
    TfrxPreviewPages* PreviewPages() const { return FReport ? FReport->PreviewPages() : nullptr; }

    // Current page (from 1) and zoom: see TReportPreviewView. OnPageChanged follows every change of
    // the current page, by navigation or by scrolling.
    TfrxPageChangedEvent OnPageChanged;

protected:
    const TReportDocument* Pages() const override;
    void DoPageChanged() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TfrxReport* FReport = nullptr;
};
