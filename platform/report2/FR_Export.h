// The 2.x generator's add-on export filters with their published settings. A report exports its
// prepared pages through a filter into a file it names.
#pragma once

#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrExportFilter : public TComponent {
public:
    explicit TfrExportFilter(TComponent* owner) : TComponent(owner) {}

    // Writes the pages into the file with the filter's settings. False when the file could not be
    // written, with the reason in ErrorText; an older file of that name is then left as it was.
    // The hourglass shows meanwhile.
    bool Export(const TReportDocument& pages, const String& fileName);
    const String& ErrorText() const { return FErrorText; }

    REPORT_PROPERTY(bool, ShowDialog, true)

protected:
    // Raises EReportError when the file cannot be written. Filters that are only placed for their
    // kind to be known raise it always.
    virtual void DoExport(const TReportDocument& pages, const String& fileName);
    // What the writer tells of each page while DoExport runs.
    const TExportProgress& Progress() const { return FProgress; }

private:
    String FErrorText;
    TExportProgress FProgress;
};

// Excel workbook (.xls), filled cell by cell as Excel's automation would.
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

protected:
    void DoExport(const TReportDocument& pages, const String& fileName) override;
};

// Excel XML spreadsheet (SpreadsheetML 2003).
class TfrXMLExcelExport : public TfrExportFilter {
public:
    explicit TfrXMLExcelExport(TComponent* owner) : TfrExportFilter(owner) {}

protected:
    void DoExport(const TReportDocument& pages, const String& fileName) override;
};

// Word processor document in RTF.
class TfrRtfAdvExport : public TfrExportFilter {
public:
    explicit TfrRtfAdvExport(TComponent* owner) : TfrExportFilter(owner) {}

    REPORT_PROPERTY(bool, OpenAfterExport, false)
    REPORT_PROPERTY(bool, Wysiwyg, true)
    REPORT_PROPERTY(String, Creator, "")

protected:
    void DoExport(const TReportDocument& pages, const String& fileName) override;
};

// Filters placed on a form only, so that the designer and previews offer their formats.
class TfrTextExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrRTFExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrCSVExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    REPORT_PROPERTY(String, Delimiter, ",")
};
class TfrHTMExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrBMPExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrJPEGExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrTIFFExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrTextAdvExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
};
class TfrHTMLTableExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    REPORT_PROPERTY(bool, OpenAfterExport, false)
    REPORT_PROPERTY(bool, Multipage, false)
};
