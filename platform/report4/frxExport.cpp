/*
 * Implements the export filters. Export runs DoExport inside RunExport and turns any failure into
 * ErrorText. Each format override copies its published settings and the current progress into that
 * format's options, then calls its writer.
 */
#include "report4/frxExport.h"

#include "report/ReportExport.h"
#include "report/ReportFiles.h"

#include <algorithm>

bool TfrxCustomExportFilter::Export(const TReportDocument& pages) {
    // Forget clears FProgress whenever Export leaves, including by an exception such as EAbort on
    // cancel. Progress() thus never refers to a finished run.
    struct Forget {
        TExportProgress& progress;
        ~Forget() { progress = nullptr; }
    } forget{FProgress};
    // RunExport answers the error text, empty on success. The callback stores the progress first,
    // so DoExport overrides can pass it to their writers.
    FErrorText = RunExport(FileName(), pages.PageCount(), ShowProgress(), [&](const TExportProgress& progress) {
        FProgress = progress;
        DoExport(pages);
    });
    return FErrorText.empty();
}

void TfrxCustomExportFilter::DoExport(const TReportDocument&) {
    // The base version always fails. Filters placed only to announce a format therefore export
    // nothing and report why.
    ReportWriteFail(FileName(), "экспорт в этот формат не поддерживается");
}

void TfrxXLSExport::DoExport(const TReportDocument& pages) {
    TXlsExportOptions options;
    options.PageBreaks = PageBreaks();
    options.AsText = AsText();
    options.Progress = Progress();
    ExportXls(pages, FileName(), options);
}

void TfrxXMLExport::DoExport(const TReportDocument& pages) {
    TSpreadsheetMLOptions options;
    options.Creator = Creator();
    options.Progress = Progress();
    ExportSpreadsheetML(pages, FileName(), options);
}

void TfrxRTFExport::DoExport(const TReportDocument& pages) {
    TRtfExportOptions options;
    options.Creator = Creator();
    options.Progress = Progress();
    ExportRtf(pages, FileName(), options);
}

void TfrxPDFExport::DoExport(const TReportDocument& pages) {
    TPdfExportOptions options;
    options.Author = Author();
    options.Subject = Subject();
    options.Creator = Creator();
    options.Progress = Progress();
    ExportPdf(pages, FileName(), options);
}

void TfrxGIFExport::DoExport(const TReportDocument& pages) {
    TImageExportOptions options;
    options.SeparateFiles = SeparateFiles();
    options.Crop = CropImages();
    options.Progress = Progress();
    ExportGif(pages, FileName(), options);
}

// Out-of-range values are pulled in: 0 becomes 1 and 150 becomes 100.
void TfrxJPEGExport::SetJPEGQuality(int value) { FJPEGQuality = std::clamp(value, 1, 100); }

void TfrxJPEGExport::DoExport(const TReportDocument& pages) {
    TImageExportOptions options;
    options.SeparateFiles = SeparateFiles();
    options.Crop = CropImages();
    options.Quality = JPEGQuality();
    options.Progress = Progress();
    ExportJpeg(pages, FileName(), options);
}
