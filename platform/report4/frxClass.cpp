/*
 * Implements the report component, the holder of its prepared pages, the views over page objects,
 * and the designer window's link to its report. The template (fkTemplate) and the prepared pages
 * (fkPrepared) both go through LoadFr3 and SaveFr3. The report holds raw pointers to its data set,
 * designer and preview. Each side registers FreeNotification, so Notification nulls the pointer
 * when the other component is removed. Views point into a page's object and do not own it.
 */
#include "report4/frxClass.h"

#include "report/Fr3Format.h"
#include "report4/frxExport.h"
#include "report4/frxPreview.h"
#include "vcl/SysUtils.h"

// ---- TfrxPreviewPages ----------------------------------------------------------------------------

TReportPage* TfrxPreviewPages::Page(int index) {
    // The bounds check comes before the cast to size_t, so a negative index never wraps to a huge
    // one.
    if (index < 0 || index >= Count()) return nullptr;
    return &FDocument.Pages[static_cast<std::size_t>(index)];
}

bool TfrxPreviewPages::LoadFromFile(const String& fileName, bool exceptionIfNotFound) {
    if (!FileExists(fileName)) {
        // Raising is optional: by default a missing file only answers false.
        if (exceptionIfNotFound) ReportFail(fileName, "файл не найден");
        return false;
    }
    // The document is built in a local first, so if reading or parsing throws, FDocument keeps its
    // old pages; the move happens only on success.
    TReportDocument loaded = LoadFr3(ReadReportFile(fileName), fkPrepared, fileName);
    FDocument = std::move(loaded);
    return true;
}

void TfrxPreviewPages::SaveToFile(const String& fileName) {
    WriteReportFile(fileName, SaveFr3(FDocument, fkPrepared, fileName));
}

void TfrxPreviewPages::LoadFromStream(TStream* stream, bool allowPartialLoading) {
    // A stream has no name: the caller that knows where the bytes came from names it.
    TReportDocument loaded = LoadFr3(ReadReportStream(stream, ""), fkPrepared, "");
    FDocument = std::move(loaded);
}

void TfrxPreviewPages::SaveToStream(TStream* stream) {
    WriteReportStream(stream, SaveFr3(FDocument, fkPrepared, "поток подготовленного отчёта"));
}

// ---- TfrxReport ----------------------------------------------------------------------------------

TfrxReport::TfrxReport(TComponent* owner)
    : TComponent(owner), FPreviewOptions(std::make_unique<TfrxPreviewOptions>()),
      FPrintOptions(std::make_unique<TfrxPrintOptions>()), FEngineOptions(std::make_unique<TfrxEngineOptions>()),
      FPreviewPages(std::make_unique<TfrxPreviewPages>(this)) {}

TfrxReport::~TfrxReport() = default;

void TfrxReport::SetDataSet(TfrxDataSet* value) {
    // The old data set is unregistered before switching, so its later removal no longer reaches
    // this report. The new one is registered so Notification can null FDataSet.
    if (FDataSet) RemoveFreeNotification(FDataSet);
    FDataSet = value;
    if (FDataSet) FreeNotification(FDataSet);
    // A null data set clears DataSetName to an empty string.
    SetDataSetName(FDataSet ? FDataSet->UserName() : String());
}

TReportPage* TfrxReport::Pages(int index) {
    if (index < 0 || index >= PagesCount()) return nullptr;
    return &FDocument.Pages[static_cast<std::size_t>(index)];
}

bool TfrxReport::LoadFromFile(const String& fileName, bool exceptionIfNotFound) {
    if (!FileExists(fileName)) {
        if (exceptionIfNotFound) ReportFail(fileName, "файл не найден");
        return false;
    }
    TReportDocument loaded = LoadFr3(ReadReportFile(fileName), fkTemplate, fileName);
    FDocument = std::move(loaded);
    // FileName is set only after the load succeeded, so a throwing load leaves it as it was.
    SetFileName(fileName);
    return true;
}

void TfrxReport::SaveToFile(const String& fileName) {
    WriteReportFile(fileName, SaveFr3(FDocument, fkTemplate, fileName));
}

bool TfrxReport::Export(TfrxCustomExportFilter* filter) {
    // This exports the prepared pages, not the template. A null filter answers false without any
    // call.
    return filter && filter->Export(FPreviewPages->Document());
}

void TfrxReport::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Only removals matter, and each pointer is checked on its own.
    if (operation != opRemove) return;
    if (component == FDataSet) FDataSet = nullptr;
    if (component == FDesigner) FDesigner = nullptr;
    if (component == FPreview) FPreview = nullptr;
}

// ---- Views ---------------------------------------------------------------------------------------

TfrxView::TfrxView(TReportObject* object) : TComponent(nullptr), FObject(object) {
    // The component starts with the object's name; SetName below keeps the two equal afterwards.
    TComponent::SetName(object->Name);
}

std::unique_ptr<TfrxView> TfrxView::CreateFor(TReportObject* object) {
    if (!object) return nullptr;
    switch (object->Kind()) {
        case rkText:
            // The static_cast relies on Kind(): rkText objects are TReportText, and rkCheckBox
            // objects are TReportCheckBox.
            return std::make_unique<TfrxMemoView>(static_cast<TReportText*>(object));
        case rkCheckBox:
            return std::make_unique<TfrxCheckBoxView>(static_cast<TReportCheckBox*>(object));
        default:
            return std::make_unique<TfrxView>(object);
    }
}

void TfrxView::SetName(const String& value) {
    TComponent::SetName(value);
    FObject->Name = value;
}

// ---- TfrxCustomDesigner --------------------------------------------------------------------------

TfrxCustomDesigner::TfrxCustomDesigner(TComponent* owner, TfrxReport* report)
    : TReportDesigner(owner), FReport(report) {
    if (FReport) {
        // Registering as the report's designer lets DesignReport bring this window to front
        // instead of opening another. FreeNotification lets Notification below drop FReport if the
        // report goes first.
        FReport->FDesigner = this;
        FReport->FreeNotification(this);
    }
}

TfrxCustomDesigner::~TfrxCustomDesigner() {
    if (FReport) {
        // The designer slot is cleared only if it still names this window.
        if (FReport->FDesigner == this) FReport->FDesigner = nullptr;
        FReport->RemoveFreeNotification(this);
    }
}

void TfrxCustomDesigner::Notification(TComponent* component, TOperation operation) {
    TReportDesigner::Notification(component, operation);
    if (operation == opRemove && component == FReport) {
        // The window showed the report's own FDocument, so after the report is removed nothing
        // valid is open.
        FReport = nullptr;
        // The template went with its report.
        Open(nullptr, "");
    }
}

void TfrxCustomDesigner::DocumentSaved(const String& fileName) {
    // Every save moves the report's FileName to where the template was written.
    if (FReport) FReport->SetFileName(fileName);
}
