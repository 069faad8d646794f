// The 4.x report generator's components: the report, its prepared pages, data sets, the views of
// report objects the previews hand to their handlers, and the base of the designer form.
#pragma once

#include "report/ReportDesigner.h"
#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"
#include "vcl/Forms.h"

#include <memory>

class TfrxReport;
class TfrxCustomDesigner;
class TfrxCustomExportFilter;
class TfrxPreview;
class TfrxView;

// A double click on an object of a shown page; setting modified tells the report that the handler
// changed the object, and the preview shows the page again.
using TfrxDblClickObjectEvent =
    std::function<void(TfrxView* sender, TMouseButton button, TShiftState shift, bool& modified)>;

using TfrxPreviewButton = TPreviewButton;
using TfrxPreviewButtons = TPreviewButtons;
using TfrxFrameTypes = TFrameSides;
using TfrxHAlign = THAlign;
using TfrxVAlign = TVAlign;
using TfrxRestriction = TObjectRestriction;
using TfrxRestrictions = TObjectRestrictions;

// ---- Data sets -----------------------------------------------------------------------------------

class TfrxDataSet : public TComponent {
public:
    explicit TfrxDataSet(TComponent* owner) : TComponent(owner) {}
    REPORT_PROPERTY(String, UserName, "")
};

// A data set whose records the program supplies through events; none are used here.
class TfrxUserDataSet : public TfrxDataSet {
public:
    explicit TfrxUserDataSet(TComponent* owner) : TfrxDataSet(owner) {}
};

// ---- Option groups of the report -----------------------------------------------------------------

class TfrxPreviewOptions : public TPersistent {
    REPORT_PROPERTY(TfrxPreviewButtons, Buttons,
                    (TfrxPreviewButtons{pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup,
                                        pbTools, pbEdit, pbNavigator, pbExportQuick}))
    REPORT_PROPERTY(double, Zoom, 1)
};

class TfrxPrintOptions : public TPersistent {
    REPORT_PROPERTY(String, Printer, "Default")
    REPORT_PROPERTY(int, PrintOnSheet, 0)
};

class TfrxEngineOptions : public TPersistent {
    REPORT_PROPERTY(String, TempDir, "")
};

// ---- Prepared pages ------------------------------------------------------------------------------

// The pages a report produced, as the previews show them and .fp3 files hold them. A load that
// fails raises EReportError and leaves the pages as they were.
class TfrxPreviewPages : public TObject {
public:
    explicit TfrxPreviewPages(TfrxReport* report) : FReport(report) {}

    TfrxReport* Report() const { return FReport; }
    int Count() const { return FDocument.PageCount(); }
    // The page at index; null outside 0 .. Count - 1.
    TReportPage* Page(int index);
    TReportDocument& Document() { return FDocument; }
    const TReportDocument& Document() const { return FDocument; }
    void Clear() { FDocument.Clear(); }

    // A missing file answers false, or raises EReportError when exceptionIfNotFound is set.
    bool LoadFromFile(const String& fileName, bool exceptionIfNotFound = false);
    void SaveToFile(const String& fileName);
    // From the stream's position to its end. Pages are always loaded whole; allowPartialLoading
    // is accepted for the generator's interface.
    void LoadFromStream(TStream* stream, bool allowPartialLoading = false);
    // The same bytes SaveToFile writes.
    void SaveToStream(TStream* stream);

private:
    TfrxReport* FReport;
    TReportDocument FDocument;
};

// ---- The report ----------------------------------------------------------------------------------

class TfrxReport : public TComponent {
public:
    explicit TfrxReport(TComponent* owner);
    ~TfrxReport() override;

    // Setting the data set takes its UserName as DataSetName.
    TfrxDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TfrxDataSet* value);
    TfrxPreviewOptions* PreviewOptions() const { return FPreviewOptions.get(); }
    TfrxPrintOptions* PrintOptions() const { return FPrintOptions.get(); }
    TfrxEngineOptions* EngineOptions() const { return FEngineOptions.get(); }
    TfrxPreviewPages* PreviewPages() const { return FPreviewPages.get(); }
    // The designer form open on this report; null while none is.
    TfrxCustomDesigner* Designer() const { return FDesigner; }
    // The preview that shows the prepared pages once ShowPreparedReport has run.
    TfrxPreview* Preview() const { return FPreview; }
    void SetPreview(TfrxPreview* value);
    // Shows the prepared pages in the preview from the first page on; nothing without a preview.
    void ShowPreparedReport();

    TfrxDblClickObjectEvent OnDblClickObject;

    // The template: its pages and the file it came from.
    TReportDocument& Document() { return FDocument; }
    int PagesCount() const { return FDocument.PageCount(); }
    TReportPage* Pages(int index);
    // Empties the template; FileName and the prepared pages stay.
    void Clear() { FDocument.Clear(); }
    // Loads a .fr3 template and makes it FileName. A missing file answers false, or raises
    // EReportError when exceptionIfNotFound is set; a damaged one raises EReportError. A failed
    // load leaves the template and FileName as they were.
    bool LoadFromFile(const String& fileName, bool exceptionIfNotFound = false);
    void SaveToFile(const String& fileName);
    // Opens the designer on the template (one empty page when it has none), with the settings of
    // frxDesignerComp. Modal: returns when the designer is closed. Every save sets FileName. There
    // are no MDI windows here: mdiChild is accepted and ignored.
    void DesignReport(bool modal = true, bool mdiChild = false);
    // Writes the prepared pages through the filter into its FileName; false (the filter's
    // ErrorText says why) when the file could not be written or no filter is given.
    bool Export(TfrxCustomExportFilter* filter);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TfrxCustomDesigner;
    friend class TfrxPreview;
    TfrxDataSet* FDataSet = nullptr;
    std::unique_ptr<TfrxPreviewOptions> FPreviewOptions;
    std::unique_ptr<TfrxPrintOptions> FPrintOptions;
    std::unique_ptr<TfrxEngineOptions> FEngineOptions;
    std::unique_ptr<TfrxPreviewPages> FPreviewPages;
    TfrxCustomDesigner* FDesigner = nullptr;
    TfrxPreview* FPreview = nullptr;
    TReportDocument FDocument;

    REPORT_PROPERTY(String, DataSetName, "")
    REPORT_PROPERTY(bool, DotMatrixReport, false)
    REPORT_PROPERTY(String, IniFile, "")
    REPORT_PROPERTY(String, ScriptLanguage, "PascalScript")
    REPORT_PROPERTY(bool, ShowProgress, true)
    REPORT_PROPERTY(bool, StoreInDFM, true)
    REPORT_PROPERTY(String, FileName, "")
};

// ---- Views of report objects ---------------------------------------------------------------------

// One object of a page (template or prepared), as the previews pass objects to their handlers.
// The view works on the object itself: a change shows in the page at once. The view lives no
// longer than the page's object.
class TfrxView : public TComponent {
public:
    explicit TfrxView(TReportObject* object);

    // A TfrxMemoView for a text object, a TfrxCheckBoxView for a check box, else a TfrxView.
    static std::unique_ptr<TfrxView> CreateFor(TReportObject* object);

    TReportObject* Object() const { return FObject; }
    // Renames the object too.
    void SetName(const String& value) override;
    TfrxRestrictions Restrictions() const { return FObject->Restrictions; }
    void SetRestrictions(TfrxRestrictions value) { FObject->Restrictions = value; }

private:
    TReportObject* FObject;
};

class TfrxCustomMemoView : public TfrxView {
public:
    explicit TfrxCustomMemoView(TReportText* object) : TfrxView(object), FMemo(object) {}
    TReportText* Memo() const { return FMemo; }
    String Text() const { return FMemo->Text; }
    void SetText(const String& value) { FMemo->Text = value; }
    String GetText() const { return Text(); }

private:
    TReportText* FMemo;
};

class TfrxMemoView : public TfrxCustomMemoView {
public:
    explicit TfrxMemoView(TReportText* object) : TfrxCustomMemoView(object) {}
};

class TfrxCheckBoxView : public TfrxView {
public:
    explicit TfrxCheckBoxView(TReportCheckBox* object) : TfrxView(object), FBox(object) {}
    bool Checked() const { return FBox->Checked; }
    void SetChecked(bool value) { FBox->Checked = value; }

private:
    TReportCheckBox* FBox;
};

// ---- Designer form -------------------------------------------------------------------------------

// The designer window: while it exists it is its report's Designer.
class TfrxCustomDesigner : public TReportDesigner {
public:
    TfrxCustomDesigner(TComponent* owner, TfrxReport* report);
    ~TfrxCustomDesigner() override;

    TfrxReport* Report() const { return FReport; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void DocumentSaved(const String& fileName) override;
    // frxDesignerComp's OnLoadReport loads instead of the open dialog when it is set.
    bool LoadDocument() override;

private:
    TfrxReport* FReport;
};
