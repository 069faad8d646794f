// The 4.x generator's export filters with their published settings. A report exports its prepared
// pages through a filter into the filter's FileName (TfrxReport::Export).
#pragma once

#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrxCustomExportFilter : public TComponent {
public:
    explicit TfrxCustomExportFilter(TComponent* owner) : TComponent(owner) {}

    // Writes the pages into FileName with the filter's settings. False when the file could not be
    // written, with the reason in ErrorText; an older file of that name is then left as it was.
    // With ShowProgress the progress window shows meanwhile, and its Cancel raises EAbort (no file
    // is written); otherwise the hourglass shows.
    bool Export(const TReportDocument& pages);
    const String& ErrorText() const { return FErrorText; }

protected:
    // Raises EReportError when the file cannot be written. Filters that are only placed for their
    // kind to be known raise it always.
    virtual void DoExport(const TReportDocument& pages);
    // What the writer tells of each page while DoExport runs.
    const TExportProgress& Progress() const { return FProgress; }

private:
    String FErrorText;
    TExportProgress FProgress;

    REPORT_PROPERTY(bool, ShowDialog, true)
    REPORT_PROPERTY(bool, OverwritePrompt, false)
    REPORT_PROPERTY(bool, ShowProgress, true)
    REPORT_PROPERTY(bool, UseFileCache, true)
    REPORT_PROPERTY(bool, ExportNotPrintable, false)
    REPORT_PROPERTY(String, FileName, "")
};

// Excel 97-2003 workbook (.xls).
class TfrxXLSExport : public TfrxCustomExportFilter {
public:
    explicit TfrxXLSExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

protected:
    void DoExport(const TReportDocument& pages) override;

    REPORT_PROPERTY(bool, ExportEMF, true)
    REPORT_PROPERTY(bool, AsText, false)
    REPORT_PROPERTY(bool, Background, false)
    REPORT_PROPERTY(bool, FastExport, true)
    REPORT_PROPERTY(bool, PageBreaks, true)
    REPORT_PROPERTY(bool, EmptyLines, true)
    REPORT_PROPERTY(bool, SuppressPageHeadersFooters, false)
    REPORT_PROPERTY(bool, DataOnly, false)
};

enum TfrxSplitToSheet { ssNotSplit, ssRPages, ssPrintOnPrev };

// Excel XML spreadsheet (SpreadsheetML 2003).
class TfrxXMLExport : public TfrxCustomExportFilter {
public:
    explicit TfrxXMLExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

protected:
    void DoExport(const TReportDocument& pages) override;

    REPORT_PROPERTY(bool, Background, false)
    REPORT_PROPERTY(String, Creator, "")
    REPORT_PROPERTY(bool, EmptyLines, true)
    REPORT_PROPERTY(bool, SuppressPageHeadersFooters, false)
    REPORT_PROPERTY(int, RowsCount, 0)
    REPORT_PROPERTY(TfrxSplitToSheet, Split, ssNotSplit)
};

enum TfrxPictureType { gpPNG, gpBMP, gpEMF, gpWMF, gpJPG, gpGIF };
enum TfrxHeaderFooterMode { hfText, hfPrint, hfNone };

// Word processor document in RTF.
class TfrxRTFExport : public TfrxCustomExportFilter {
public:
    explicit TfrxRTFExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

protected:
    void DoExport(const TReportDocument& pages) override;

    REPORT_PROPERTY(TfrxPictureType, PictureType, gpPNG)
    REPORT_PROPERTY(bool, Wysiwyg, true)
    REPORT_PROPERTY(String, Creator, "")
    REPORT_PROPERTY(TfrxHeaderFooterMode, HeaderFooterMode, hfText)
    REPORT_PROPERTY(bool, AutoSize, false)
    REPORT_PROPERTY(bool, SuppressPageHeadersFooters, false)
};

// What a protected PDF still allows.
enum TfrxPDFEncBit { ePrint, eModify, eCopy, eAnnot };
using TfrxPDFEncBits = TReportSet<TfrxPDFEncBit>;

class TfrxPDFExport : public TfrxCustomExportFilter {
public:
    explicit TfrxPDFExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

protected:
    void DoExport(const TReportDocument& pages) override;

    REPORT_PROPERTY(int, Quality, 95)
    REPORT_PROPERTY(bool, Background, false)
    REPORT_PROPERTY(bool, Outline, false)
    REPORT_PROPERTY(bool, HTMLTags, true)
    REPORT_PROPERTY(bool, PrintOptimized, false)
    REPORT_PROPERTY(String, Author, "")
    REPORT_PROPERTY(String, Subject, "")
    REPORT_PROPERTY(String, Creator, "")
    REPORT_PROPERTY(TfrxPDFEncBits, ProtectionFlags, (TfrxPDFEncBits{ePrint, eModify, eCopy, eAnnot}))
    REPORT_PROPERTY(bool, HideToolbar, false)
    REPORT_PROPERTY(bool, HideMenubar, false)
    REPORT_PROPERTY(bool, HideWindowUI, false)
    REPORT_PROPERTY(bool, FitWindow, false)
    REPORT_PROPERTY(bool, CenterWindow, false)
    REPORT_PROPERTY(bool, PrintScaling, false)
    REPORT_PROPERTY(bool, CheckboxAsShape, false)
};

// Pages as pictures: one file per page when SeparateFiles is set (FileName, ".", the page number
// from 1 and the extension), otherwise all pages in one file.
class TfrxCustomImageExport : public TfrxCustomExportFilter {
public:
    explicit TfrxCustomImageExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

    REPORT_PROPERTY(bool, CropImages, false)
    REPORT_PROPERTY(bool, SeparateFiles, false)
};

// Several pages in one file are its frames.
class TfrxGIFExport : public TfrxCustomImageExport {
public:
    explicit TfrxGIFExport(TComponent* owner) : TfrxCustomImageExport(owner) {}

protected:
    void DoExport(const TReportDocument& pages) override;
};

// Several pages in one file stand one below the other.
class TfrxJPEGExport : public TfrxCustomImageExport {
public:
    explicit TfrxJPEGExport(TComponent* owner) : TfrxCustomImageExport(owner) {}

    int JPEGQuality() const { return FJPEGQuality; }
    // Kept within 1 .. 100.
    void SetJPEGQuality(int value);

protected:
    void DoExport(const TReportDocument& pages) override;

private:
    int FJPEGQuality = 90;
};

// Filters placed on a form only, so that the designers and previews offer their formats.
class TfrxHTMLExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxBMPExport : public TfrxCustomImageExport {
public:
    using TfrxCustomImageExport::TfrxCustomImageExport;
};
class TfrxTIFFExport : public TfrxCustomImageExport {
public:
    using TfrxCustomImageExport::TfrxCustomImageExport;
};
class TfrxODSExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxODTExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxSimpleTextExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxCSVExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxMailExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxTXTExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
class TfrxDotMatrixExport : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
};
