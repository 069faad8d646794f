/*
 * Implements the 2.x report component: loading and saving .frf templates and .frp prepared reports
 * through the shared file format code, exporting through a filter, and connecting a preview. The
 * report tracks its data set and preview through free notifications, so Notification can clear
 * either pointer when that component is destroyed.
 */
#include "report2/FR_Class.h"

#include "report2/FR_Export.h"
#include "report2/FR_View.h"

#include "report/FrfFormat.h"
#include "vcl/SysUtils.h"

TfrReportDesigner* frDesigner = nullptr;

namespace {

TReportDocument Load(const String& fileName, TReportFileKind kind) {
    // A missing file is reported by name before any reading.
    if (!FileExists(fileName)) ReportFail(fileName, "файл не найден");
    return LoadFrf(ReadReportFile(fileName), kind, fileName);
}

}  // namespace

String frPreparedFileName(const String& fileName) {
    // SameText keeps ".FRP" as written; any other extension is replaced with ".frp".
    if (SameText(ExtractFileExt(fileName), ".frp")) return fileName;
    return ChangeFileExt(fileName, ".frp");
}

TReportPage* TfrEMFPages::Page(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return &FDocument.Pages[static_cast<std::size_t>(index)];
}

void TfrReport::SetDataset(TfrDataset* value) {
    if (FDataset) RemoveFreeNotification(FDataset);
    FDataset = value;
    if (FDataset) FreeNotification(FDataset);
}

void TfrReport::LoadFromFile(const String& fileName) {
    // FPages changes only after Load returns, so a load that throws leaves the template and
    // FileName untouched.
    FPages = Load(fileName, fkTemplate);
    SetFileName(fileName);
}

void TfrReport::SaveToFile(const String& fileName) { WriteReportFile(fileName, SaveFrf(FPages, fkTemplate, fileName)); }

void TfrReport::LoadPreparedReport(const String& fileName) { FEMFPages.Document() = Load(fileName, fkPrepared); }

void TfrReport::SavePreparedReport(const String& fileName) {
    WriteReportFile(fileName, SaveFrf(FEMFPages.Document(), fkPrepared, fileName));
}

void TfrReport::ExportTo(TfrExportFilter* filter, const String& fileName) {
    if (!filter) ReportWriteFail(fileName, "не задан фильтр экспорта");
    // A filter that fails raises its own ErrorText as the EReportError message.
    if (!filter->Export(FEMFPages.Document(), fileName)) throw EReportError(filter->ErrorText());
}

void TfrReport::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Clears the stored pointers when the data set or preview is destroyed, so neither is left
    // dangling.
    if (operation == opRemove && component == FDataset) FDataset = nullptr;
    if (operation == opRemove && FPreview && component == FPreview) FPreview = nullptr;
}

void TfrReport::SetPreview(TfrPreview* value) {
    if (value == FPreview) return;
    // The old preview is disconnected and no longer notifies this report before the new one is
    // set.
    if (FPreview) {
        FPreview->RemoveFreeNotification(this);
        FPreview->Disconnect();
    }
    FPreview = value;
    if (value) value->FreeNotification(this);
}

void TfrReport::ShowPreparedReport() {
    if (FPreview) FPreview->Connect(this);
}
