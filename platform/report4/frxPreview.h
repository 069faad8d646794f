// The 4.x preview control: shows the prepared pages of its report, with zoom, page navigation,
// scrolling, the mouse wheel and a context menu of zoom entries; finds text, prints, edits the
// current page in the designer and hands double clicks on objects to the report.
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
    // Shows the report's prepared pages at once; a preview that is a report's Preview shows them
    // once the report's ShowPreparedReport has run.
    void SetReport(TfrxReport* value);
    // Binds the preview to its report's prepared pages and shows them from the first page on.
    void Init();

    // The shown pages; null until the preview is bound to its report's prepared pages.
    TfrxPreviewPages* PreviewPages() const { return FBound && FReport ? FReport->PreviewPages() : nullptr; }

    // Prints through the print dialog; nothing without pages.
    void Print();
    // Opens the current page in the designer; a save there (or "yes" to saving when it closes)
    // puts the edited page in place of the shown one. Answers whether it did.
    bool Edit();

    // Current page (from 1) and zoom: see TReportPreviewView. OnPageChanged follows every change of
    // the current page, by navigation or by scrolling, and the first page shown.
    TfrxPageChangedEvent OnPageChanged;

protected:
    const TReportDocument* Pages() const override;
    void DoPageChanged() override;
    // A double click on an object goes to the report's OnDblClickObject.
    void DblClick() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TfrxReport;
    // Follows the report without showing its pages yet.
    void Attach(TfrxReport* report);

    TfrxReport* FReport = nullptr;
    bool FBound = false;
};
