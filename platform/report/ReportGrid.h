// Report pages laid out as one grid of cells, the way spreadsheets and word processors take them:
// the edges of the exported objects become the column and row boundaries, and each object spans
// the columns and rows between its edges. Pages follow one another down the grid and share its
// columns.
#pragma once

#include "report/ReportModel.h"

#include <functional>
#include <vector>

struct TReportCell {
    const TReportObject* Object = nullptr;
    // What the cell shows (TReportRenderer::ShownText; "X" for a checked box).
    String Text;
    int Col = 0;
    int Row = 0;
    int ColSpan = 1;
    int RowSpan = 1;
};

// Only text objects, rich text and check boxes are laid out.
struct TReportGridOptions {
    // The grid starts at the printable area's top left corner, so that the cells stand where the
    // objects stand on the page; otherwise it starts at the first object.
    bool FromOrigin = false;
    // Told of each page (from 1) as its objects are taken.
    std::function<void(int pageNo)> PageTaken;
};

struct TReportGrid {
    std::vector<double> ColumnWidths;  // pixels at 96 dpi
    std::vector<double> RowHeights;
    // The first row of each page, and the grid's left edge on the page (pixels from the printable
    // area's left).
    std::vector<int> PageRows;
    double Left = 0;
    // By row, then by column. An object whose top left cell another object holds already adds its
    // text to that cell on a new line, so no text is lost to overlapping objects.
    std::vector<TReportCell> Cells;

    int RowCount() const { return static_cast<int>(RowHeights.size()); }
    int ColCount() const { return static_cast<int>(ColumnWidths.size()); }
};

// Whether the grid takes the object as a cell (when it is shown): a text, rich text or check box
// of some width and height.
bool LaidOutInGrid(const TReportObject& object);

TReportGrid LayOutReportGrid(const std::vector<const TReportPage*>& pages, const TReportGridOptions& options = {});

// A cell text that reads as a number as the report shows it: an optional minus, digits (in groups
// of three separated by spaces when grouped), and a decimal point or comma with the decimals.
// Leading zeros, more than 15 digits or anything else leave it text.
struct TShownNumber {
    double Value = 0;
    int Decimals = 0;
    bool Grouped = false;
    // The spreadsheet number format that shows the value the same way ("0", "#,##0.00" ...).
    String Format() const;
};
bool ParseShownNumber(const String& text, TShownNumber& number);
