// Writers of prepared pages into files that other programs open: Excel workbooks (BIFF8 in a
// compound file, and SpreadsheetML 2003), RTF, PDF, and the pages as GIF or JPEG pictures.
//
// Every writer replaces the target in one step (SaveFileAtomically): a failed export leaves an
// older file of that name as it was. A failure raises EReportError with the file's name and the
// reason. The GIF's frames and the page files are written as they are made, so memory does not
// grow with the pages; the other formats hold their body once (the fonts, styles or offsets it
// refers to come before it) and write it with no joined copy.
#pragma once

#include "report/ReportModel.h"

#include <functional>
#include <vector>

// Told of each page as a writer reaches it (from 1); it may let the program's messages run, and
// raises EAbort to stop the export, which then writes nothing.
using TExportProgress = std::function<void(int pageNo)>;

// Which of an object's looks its cells take; a look left out is the sheet's default (Arial 10,
// black, no frame or fill, aligned by the cell's kind, no wrap, one cell at the top left).
struct TCellLookOptions {
    bool Align = true;
    bool Borders = true;
    bool FillColor = true;
    bool FontColor = true;
    bool FontName = true;
    bool FontSize = true;
    bool FontStyle = true;
    bool Merged = true;
    bool WrapWords = true;
};

struct TXlsExportOptions {
    // Each page starts on a new printed page of the sheet.
    bool PageBreaks = true;
    // Numbers stay text as they are shown.
    bool AsText = false;
    TCellLookOptions Cells;
    TExportProgress Progress;
};
// The pages on one sheet (more sheets when they pass the format's 65536 rows), texts and numbers
// in cells with the objects' fonts, colours, frames and alignment, and objects that cover
// several cells as merged cells. A sheet prints on its first page's paper, orientation and
// margins, its width fitted to the paper.
void ExportXls(const TReportDocument& pages, const String& fileName, const TXlsExportOptions& options = {});

struct TSpreadsheetMLOptions {
    String Creator;  // the document's author
    // A break before every page but the first.
    bool PageBreaks = true;
    TExportProgress Progress;
};
// Printed as the .xls is: the first page's paper, orientation and margins, fitted to its width.
void ExportSpreadsheetML(const TReportDocument& pages, const String& fileName,
                         const TSpreadsheetMLOptions& options = {});

struct TRtfExportOptions {
    String Creator;
    TExportProgress Progress;
};
// Each page a section of its paper size holding one table laid out like the page: texts in their
// fonts (Unicode with a code page 1251 fallback), frames and fills, in rows at least as high as
// on the page; pictures, bar codes, shapes and lines as pictures in front of the table, each where
// it stands on the page.
void ExportRtf(const TReportDocument& pages, const String& fileName, const TRtfExportOptions& options = {});

struct TPdfExportOptions {
    String Title;
    String Author;
    String Subject;
    String Creator;
    TExportProgress Progress;
};
// The pages as the renderer draws them, each on its paper size, with their fonts embedded and
// their text kept as text.
void ExportPdf(const TReportDocument& pages, const String& fileName, const TPdfExportOptions& options = {});

struct TImageExportOptions {
    // One file per page: the file name (less a ".gif" or ".jpg" extension), ".", the page number
    // from 1 and the extension. Otherwise one file holds every page.
    bool SeparateFiles = false;
    // White margins are cut off (for several pages in one file, the same on every page).
    bool Crop = false;
    // JPEG quality, 1 .. 100 (values outside are taken as the nearest bound).
    int Quality = 90;
    TExportProgress Progress;
};
// The pages at 96 dpi; in one file they are its frames. Answers the files written. Page files are
// written with sfLater: the caller clears the folder's stale temporaries first (RunExport does).
std::vector<String> ExportGif(const TReportDocument& pages, const String& fileName,
                              const TImageExportOptions& options = {});
// In one file the pages stand one below the other.
std::vector<String> ExportJpeg(const TReportDocument& pages, const String& fileName,
                               const TImageExportOptions& options = {});
// Runs an export of that many pages for a filter: answers "" when it wrote its file, else the
// reason it did not (a missing file name included). It first removes from the file's folder the
// temporary files that runs killed while replacing files there left (RemoveStaleTemporaries).
// With showProgress the progress window shows the pages as the writer reaches them, and its
// Cancel raises EAbort, which passes on; otherwise the hourglass shows. Either way the windows keep painting, take no input meanwhile, and input
// that arrived during the export is dropped.
String RunExport(const String& fileName, int pageCount, bool showProgress,
                 const std::function<void(const TExportProgress&)>& write);
// Where an image export writes a page when each page has a file of its own.
String PageFileName(const String& fileName, int pageNo, const String& extension);
