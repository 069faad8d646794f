#include "report4/frxExport.h"

#include "report/ReportExport.h"
#include "report/ReportFiles.h"

#include <algorithm>

bool TfrxCustomExportFilter::Export(const TReportDocument& pages) {
    FErrorText = RunExport(FileName(), [&] { DoExport(pages); });
    return FErrorText.empty();
}

void TfrxCustomExportFilter::DoExport(const TReportDocument&) {
    ReportFail(FileName(), "экспорт в этот формат не поддерживается");
}

void TfrxXLSExport::DoExport(const TReportDocument& pages) {
    TXlsExportOptions options;
    options.PageBreaks = PageBreaks();
    options.AsText = AsText();
    ExportXls(pages, FileName(), options);
}

void TfrxXMLExport::DoExport(const TReportDocument& pages) {
    TSpreadsheetMLOptions options;
    options.Creator = Creator();
    ExportSpreadsheetML(pages, FileName(), options);
}

void TfrxRTFExport::DoExport(const TReportDocument& pages) {
    TRtfExportOptions options;
    options.Creator = Creator();
    ExportRtf(pages, FileName(), options);
}

void TfrxPDFExport::DoExport(const TReportDocument& pages) {
    TPdfExportOptions options;
    options.Author = Author();
    options.Subject = Subject();
    options.Creator = Creator();
    ExportPdf(pages, FileName(), options);
}

void TfrxGIFExport::DoExport(const TReportDocument& pages) {
    TImageExportOptions options;
    options.SeparateFiles = SeparateFiles();
    options.Crop = CropImages();
    ExportGif(pages, FileName(), options);
}

void TfrxJPEGExport::SetJPEGQuality(int value) { FJPEGQuality = std::clamp(value, 1, 100); }

void TfrxJPEGExport::DoExport(const TReportDocument& pages) {
    TImageExportOptions options;
    options.SeparateFiles = SeparateFiles();
    options.Crop = CropImages();
    options.Quality = JPEGQuality();
    ExportJpeg(pages, FileName(), options);
}
