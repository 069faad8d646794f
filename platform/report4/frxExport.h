// The 4.x generator's export filters with their published settings. A report exports its prepared
// pages through a filter into the filter's FileName.
#pragma once

#include "report/ReportModel.h"
#include "report/ReportProperty.h"
#include "vcl/Classes.h"

class TfrxCustomExportFilter : public TComponent {
public:
    explicit TfrxCustomExportFilter(TComponent* owner) : TComponent(owner) {}

    REPORT_PROPERTY(bool, ShowDialog, true)
    REPORT_PROPERTY(bool, OverwritePrompt, false)
    REPORT_PROPERTY(bool, ShowProgress, true)
    REPORT_PROPERTY(bool, UseFileCache, true)
    REPORT_PROPERTY(bool, ExportNotPrintable, false)
    REPORT_PROPERTY(String, FileName, "")
};

// Excel workbook.
class TfrxXLSExport : public TfrxCustomExportFilter {
public:
    explicit TfrxXLSExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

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

// Excel XML spreadsheet.
class TfrxXMLExport : public TfrxCustomExportFilter {
public:
    explicit TfrxXMLExport(TComponent* owner) : TfrxCustomExportFilter(owner) {}

    REPORT_PROPERTY(bool, Background, false)
    REPORT_PROPERTY(String, Creator, "FastReport")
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

    REPORT_PROPERTY(TfrxPictureType, PictureType, gpPNG)
    REPORT_PROPERTY(bool, Wysiwyg, true)
    REPORT_PROPERTY(String, Creator, "FastReport")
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

    REPORT_PROPERTY(int, Quality, 95)
    REPORT_PROPERTY(bool, Background, false)
    REPORT_PROPERTY(bool, Outline, false)
    REPORT_PROPERTY(bool, HTMLTags, true)
    REPORT_PROPERTY(bool, PrintOptimized, false)
    REPORT_PROPERTY(String, Author, "FastReport")
    REPORT_PROPERTY(String, Subject, "FastReport PDF export")
    REPORT_PROPERTY(String, Creator, "FastReport")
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

class TfrxGIFExport : public TfrxCustomImageExport {
public:
    explicit TfrxGIFExport(TComponent* owner) : TfrxCustomImageExport(owner) {}
};

class TfrxJPEGExport : public TfrxCustomImageExport {
public:
    explicit TfrxJPEGExport(TComponent* owner) : TfrxCustomImageExport(owner) {}

    REPORT_PROPERTY(int, JPEGQuality, 90)
};
