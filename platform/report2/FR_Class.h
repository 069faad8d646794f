// The 2.x report generator's components: the report with its template and prepared pages, data
// sets, and the base of the designer form with the global pointer to the open one.
#pragma once

#include "report/ReportDesigner.h"
#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"

using TfrPreviewButton = TPreviewButton;
using TfrPreviewButtons = TPreviewButtons;

enum TfrPreviewZoom { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };

// ---- Data sets -----------------------------------------------------------------------------------

class TfrDataset : public TComponent {
public:
    explicit TfrDataset(TComponent* owner) : TComponent(owner) {}
};

// A data set whose records the program supplies through events; none are used here.
class TfrUserDataset : public TfrDataset {
public:
    explicit TfrUserDataset(TComponent* owner) : TfrDataset(owner) {}
};

// ---- Prepared pages ------------------------------------------------------------------------------

class TfrEMFPages : public TObject {
public:
    int Count() const { return FDocument.PageCount(); }
    // The page at index; null outside 0 .. Count - 1.
    TReportPage* Page(int index);
    TReportDocument& Document() { return FDocument; }
    const TReportDocument& Document() const { return FDocument; }
    void Clear() { FDocument.Clear(); }

private:
    TReportDocument FDocument;
};

// ---- The report ----------------------------------------------------------------------------------

// The name a prepared report is written under: the name with the extension ".frp". An extension
// that is ".frp" in other letters stays as the user wrote it, so the file written is the one named.
String frPreparedFileName(const String& fileName);

// Files that cannot be read raise EReportError; a failed load leaves the template, the prepared
// pages and FileName as they were.
class TfrPreview;
class TfrExportFilter;

class TfrReport : public TComponent {
public:
    explicit TfrReport(TComponent* owner) : TComponent(owner) {}

    TfrDataset* Dataset() const { return FDataset; }
    void SetDataset(TfrDataset* value);

    // The template.
    TReportDocument& Pages() { return FPages; }
    // The prepared pages.
    TfrEMFPages* EMFPages() { return &FEMFPages; }

    // Empties the template; FileName and the prepared pages stay.
    void Clear() { FPages.Clear(); }
    // Loads a .frf template and makes it FileName.
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);
    // Loads a .frp prepared report into EMFPages.
    void LoadPreparedReport(const String& fileName);
    void SavePreparedReport(const String& fileName);
    // Opens the designer on the template (one empty A4 page when it has none) and returns when it
    // is closed; FileName is then the file the user last saved or opened there, if any.
    void DesignReport();

    // Writes the prepared pages into the file through the filter, which shows no dialog here.
    // Raises EReportError when the file could not be written; an older file of that name is then
    // left as it was.
    void ExportTo(TfrExportFilter* filter, const String& fileName);

    // The preview that shows the prepared pages; with none, ShowPreparedReport shows nothing.
    TfrPreview* Preview() const { return FPreview; }
    void SetPreview(TfrPreview* value);
    // Shows the prepared pages in the preview, from the first page.
    void ShowPreparedReport();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TfrDataset* FDataset = nullptr;
    TfrPreview* FPreview = nullptr;
    TReportDocument FPages;
    TfrEMFPages FEMFPages;

    REPORT_PROPERTY(TfrPreviewZoom, InitialZoom, pzDefault)
    REPORT_PROPERTY(TfrPreviewButtons, PreviewButtons,
                    (TfrPreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit}))
    REPORT_PROPERTY(bool, ShowProgress, true)
    REPORT_PROPERTY(bool, RebuildPrinter, false)
    // Whether the pages of a prepared report may be edited in the designer from its preview.
    REPORT_PROPERTY(bool, ModifyPrepared, true)
    REPORT_PROPERTY(String, FileName, "")
};

// ---- Designer form -------------------------------------------------------------------------------

class TfrReportDesigner;

// The designer form while one exists; null otherwise.
extern TfrReportDesigner* frDesigner;

// The designer window: while it exists it is frDesigner.
class TfrReportDesigner : public TReportDesigner {
public:
    explicit TfrReportDesigner(TComponent* owner) : TReportDesigner(owner) { frDesigner = this; }
    ~TfrReportDesigner() override {
        if (frDesigner == this) frDesigner = nullptr;
    }
};
