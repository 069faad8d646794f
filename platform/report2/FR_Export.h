// The 2.x generator's add-on export filters with their published settings. A report exports its
// prepared pages through a filter into a file it names.
#pragma once

#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrExportFilter : public TComponent {
public:
    explicit TfrExportFilter(TComponent* owner) : TComponent(owner) {}

    REPORT_PROPERTY(bool, ShowDialog, true)
};

// Excel workbook, filled cell by cell as Excel's automation would.
class TfrOLEExcelExport : public TfrExportFilter {
public:
    explicit TfrOLEExcelExport(TComponent* owner) : TfrExportFilter(owner) {}

    REPORT_PROPERTY(bool, HighQuality, true)
    REPORT_PROPERTY(bool, CellsAlign, true)
    REPORT_PROPERTY(bool, CellsBorders, true)
    REPORT_PROPERTY(bool, CellsFillColor, true)
    REPORT_PROPERTY(bool, CellsFontColor, true)
    REPORT_PROPERTY(bool, CellsFontName, true)
    REPORT_PROPERTY(bool, CellsFontSize, true)
    REPORT_PROPERTY(bool, CellsFontStyle, true)
    REPORT_PROPERTY(bool, CellsMerged, true)
    REPORT_PROPERTY(bool, CellsWrapWords, true)
    REPORT_PROPERTY(bool, ExportPictures, true)
    REPORT_PROPERTY(bool, PageBreaks, true)
    REPORT_PROPERTY(bool, AsText, false)
};

// Excel XML spreadsheet.
class TfrXMLExcelExport : public TfrExportFilter {
public:
    explicit TfrXMLExcelExport(TComponent* owner) : TfrExportFilter(owner) {}
};

// Word processor document in RTF.
class TfrRtfAdvExport : public TfrExportFilter {
public:
    explicit TfrRtfAdvExport(TComponent* owner) : TfrExportFilter(owner) {}

    REPORT_PROPERTY(bool, OpenAfterExport, false)
    REPORT_PROPERTY(bool, Wysiwyg, true)
    REPORT_PROPERTY(String, Creator, "FastReport")
};
