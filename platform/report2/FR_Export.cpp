#include "report2/FR_Export.h"

#include "report/ReportExport.h"
#include "report/ReportFiles.h"

bool TfrExportFilter::Export(const TReportDocument& pages, const String& fileName) {
    FErrorText = RunExport(fileName, [&] { DoExport(pages, fileName); });
    return FErrorText.empty();
}

void TfrExportFilter::DoExport(const TReportDocument&, const String& fileName) {
    ReportFail(fileName, "экспорт в этот формат не поддерживается");
}

void TfrOLEExcelExport::DoExport(const TReportDocument& pages, const String& fileName) {
    TXlsExportOptions options;
    options.PageBreaks = PageBreaks();
    options.AsText = AsText();
    ExportXls(pages, fileName, options);
}

void TfrXMLExcelExport::DoExport(const TReportDocument& pages, const String& fileName) {
    ExportSpreadsheetML(pages, fileName);
}

void TfrRtfAdvExport::DoExport(const TReportDocument& pages, const String& fileName) {
    TRtfExportOptions options;
    options.Creator = Creator();
    ExportRtf(pages, fileName, options);
}
