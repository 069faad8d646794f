/*
 * Runs a filter's DoExport inside RunExport, which passes progress for each page and returns an
 * error text that is empty on success. While the run lasts FProgress holds the writer's progress,
 * so overrides can hand Progress() to their writers. Each override copies the filter's published
 * settings into the writer's options. The base DoExport fails every time.
 */
#include "report2/FR_Export.h"

#include "report/ReportExport.h"
#include "report/ReportFiles.h"

bool TfrExportFilter::Export(const TReportDocument& pages, const String& fileName) {
    // Clears FProgress when Export leaves, also when RunExport throws, so Progress() holds nothing
    // outside a run.
    struct Forget {
        TExportProgress& progress;
        ~Forget() { progress = nullptr; }
    } forget{FProgress};
    FErrorText = RunExport(fileName, pages.PageCount(), false, [&](const TExportProgress& progress) {
        FProgress = progress;
        DoExport(pages, fileName);
    });
    return FErrorText.empty();
}

// Filters placed only so their format is listed end here and fail with an "export to this format
// is not supported" error.
void TfrExportFilter::DoExport(const TReportDocument&, const String& fileName) {
    ReportWriteFail(fileName, "экспорт в этот формат не поддерживается");
}

void TfrOLEExcelExport::DoExport(const TReportDocument& pages, const String& fileName) {
    TXlsExportOptions options;
    options.PageBreaks = PageBreaks();
    options.AsText = AsText();
    options.Cells.Align = CellsAlign();
    options.Cells.Borders = CellsBorders();
    options.Cells.FillColor = CellsFillColor();
    options.Cells.FontColor = CellsFontColor();
    options.Cells.FontName = CellsFontName();
    options.Cells.FontSize = CellsFontSize();
    options.Cells.FontStyle = CellsFontStyle();
    options.Cells.Merged = CellsMerged();
    options.Cells.WrapWords = CellsWrapWords();
    options.Progress = Progress();
    ExportXls(pages, fileName, options);
}

void TfrXMLExcelExport::DoExport(const TReportDocument& pages, const String& fileName) {
    TSpreadsheetMLOptions options;
    options.Progress = Progress();
    ExportSpreadsheetML(pages, fileName, options);
}

void TfrRtfAdvExport::DoExport(const TReportDocument& pages, const String& fileName) {
    TRtfExportOptions options;
    options.Creator = Creator();
    options.Progress = Progress();
    ExportRtf(pages, fileName, options);
}
