// Excel XML: the SpreadsheetML 2003 workbook.
#include "report/ReportExport_p.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <map>

using namespace report_export;

namespace {

// Escapes &, <, >, and double quotes as entities. Newline and tab become character references, a
// carriage return is dropped, and any other byte below 0x20 is dropped. Bytes from 0x80 up pass
// unchanged, so multi-byte UTF-8 text survives. Example: "a\r\nb" gives "a&#10;b".
String Escape(const String& text) {
    String out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': break;
        case '\t': out += "&#9;"; break;
        default:
            // Other control characters may not stand in XML at all.
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

// Scales pixels by 0.75 and keeps two decimals: 100 pixels give "75.00", 17 give "12.75".
String Points(double pixels) { return Decimal(pixels * 0.75, 2); }

// Writes "#" and six upper-case hex digits of Rgb's 0xRRGGBB value; the eight-byte buffer holds
// those seven characters and the terminator.
String HtmlColor(TColor color) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", Rgb(color));
    return buffer;
}

// Builds one Style element. Alignment and Font are always written, Borders only when the frame has
// sides and a colour, Interior only with a fill, and NumberFormat only when format is not empty.
// An HAlign other than right, center or block falls to Left.
String StyleXml(const String& id, const CellLook& look, const String& format) {
    String x = "  <Style ss:ID=\"" + id + "\">\n   <Alignment ss:Horizontal=\"";
    x += look.HAlign == haRight ? "Right" : look.HAlign == haCenter ? "Center" : look.HAlign == haBlock ? "Justify" : "Left";
    x += "\" ss:Vertical=\"";
    x += look.VAlign == vaBottom ? "Bottom" : look.VAlign == vaCenter ? "Center" : "Top";
    x += String("\"") + (look.WordWrap ? " ss:WrapText=\"1\"" : "") + "/>\n";
    if (!look.Frame.Sides.empty() && look.Frame.Color != clNone) {
        x += "   <Borders>\n";
        const String line = look.Frame.Style == fsDash ? "Dash" : look.Frame.Style == fsDot ? "Dot"
                          : look.Frame.Style == fsDouble ? "Double" : "Continuous";
        // Rounds the frame width to one of three weights: 1.2 gives 1, 2 gives 2, and 2.5 or more
        // gives 3.
        const int weight = look.Frame.Width < 1.5 ? 1 : look.Frame.Width < 2.5 ? 2 : 3;
        const std::pair<TFrameSide, const char*> sides[] = {
            {ftLeft, "Left"}, {ftTop, "Top"}, {ftRight, "Right"}, {ftBottom, "Bottom"}};
        // Borders come in the fixed order Left, Top, Right, Bottom, each only when the frame's set
        // holds that side.
        for (const auto& [side, name] : sides)
            if (look.Frame.Sides.contains(side))
                x += String("    <Border ss:Position=\"") + name + "\" ss:LineStyle=\"" + line + "\" ss:Weight=\"" +
                     std::to_string(weight) + "\" ss:Color=\"" + HtmlColor(look.Frame.Color) + "\"/>\n";
        x += "   </Borders>\n";
    }
    const TReportFont& f = look.Font;
    // Rounds the size to half a point: 10.3 points doubles to 20.6, rounds to 21 and halves back
    // to 10.5.
    const String size = Decimal(std::round(FontPoints(f) * 2) / 2);
    x += "   <Font ss:FontName=\"" + Escape(f.Name) + "\" x:CharSet=\"204\" ss:Size=\"" + size + "\" ss:Color=\"" +
         HtmlColor(f.Color) + "\"";
    if (f.Style.contains(fsBold)) x += " ss:Bold=\"1\"";
    if (f.Style.contains(fsItalic)) x += " ss:Italic=\"1\"";
    if (f.Style.contains(fsUnderline)) x += " ss:Underline=\"Single\"";
    if (f.Style.contains(fsStrikeOut)) x += " ss:StrikeThrough=\"1\"";
    x += "/>\n";
    if (look.Fill != clNone) x += "   <Interior ss:Color=\"" + HtmlColor(look.Fill) + "\" ss:Pattern=\"Solid\"/>\n";
    if (!format.empty()) x += "   <NumberFormat ss:Format=\"" + Escape(format) + "\"/>\n";
    return x + "  </Style>\n";
}

// Margins are written with three decimals.
String Inches(double inches) { return Decimal(inches, 3); }

// The first page's paper, orientation and margins, the columns fitted to the paper's width.
String WorksheetOptions(const TReportDocument& pages) {
    // A document with no pages prints with SheetPrint's defaults: paper code 9, portrait, all
    // margins zero.
    const SheetPrint print = pages.PageCount() > 0 ? SheetPrintOf(pages.Pages.front()) : SheetPrint{};
    String x = "  <WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\">\n   <PageSetup>\n";
    if (print.Landscape) x += "    <Layout x:Orientation=\"Landscape\"/>\n";
    x += "    <PageMargins x:Bottom=\"" + Inches(print.BottomInches) + "\" x:Left=\"" + Inches(print.LeftInches) +
         "\" x:Right=\"" + Inches(print.RightInches) + "\" x:Top=\"" + Inches(print.TopInches) + "\"/>\n";
    x += "   </PageSetup>\n   <FitToPage/>\n   <Print>\n    <FitHeight>0</FitHeight>\n    <ValidPrinterInfo/>\n"
         "    <PaperSizeIndex>" + std::to_string(print.PaperCode) + "</PaperSizeIndex>\n   </Print>\n";
    return x + "   <ProtectObjects>False</ProtectObjects>\n   <ProtectScenarios>False</ProtectScenarios>\n"
               "  </WorksheetOptions>\n";
}

// A break before the first row of every page after the first (rows counted from 0).
String RowBreaks(const TReportGrid& grid) {
    // A single page, or none, needs no break, so the element is left out altogether.
    if (grid.PageRows.size() < 2) return {};
    String x = "  <PageBreaks xmlns=\"urn:schemas-microsoft-com:office:excel\">\n   <RowBreaks>\n";
    // PageRows {0, 40, 80} give breaks at rows 40 and 80; index 0 is skipped.
    for (std::size_t i = 1; i < grid.PageRows.size(); ++i)
        x += "    <RowBreak>\n     <Row>" + std::to_string(grid.PageRows[i]) + "</Row>\n    </RowBreak>\n";
    return x + "   </RowBreaks>\n  </PageBreaks>\n";
}

}  // namespace

// Lays the pages out as a grid, reporting progress through the layout's PageTaken, and writes the
// cell rows first, collecting their styles on the way. Then it builds the head, whose Styles list
// needs every style the rows used, and finally the tail. The three pieces go to the file in that
// order.
void ExportSpreadsheetML(const TReportDocument& pages, const String& fileName, const TSpreadsheetMLOptions& options) {
    TReportGridOptions layout;
    layout.PageTaken = options.Progress;
    const TReportGrid grid = LayOutReportGrid(PagePointers(pages), layout);
    std::vector<std::pair<CellLook, String>> styles;
    String table;
    // Starts at -1, so the first cell opens row 0 without closing a row before it.
    int row = -1;
    for (const TReportCell& cell : grid.Cells) {
        // Opens every row up to the cell's own, so rows without cells still get their heights.
        // Cells of the same row land in the row already open.
        while (row < cell.Row) {
            if (row >= 0) table += "   </Row>\n";
            ++row;
            table += "   <Row ss:Index=\"" + std::to_string(row + 1) + "\" ss:AutoFitHeight=\"0\" ss:Height=\"" +
                     Points(grid.RowHeights[static_cast<std::size_t>(row)]) + "\">\n";
        }
        TShownNumber number;
        const bool isNumber = ParseShownNumber(cell.Text, number);
        // A style is the cell's look together with its number format. Text cells with the same
        // look therefore share one style, while a number's format makes its own.
        const std::pair<CellLook, String> style{LookOf(cell.Object), isNumber ? number.Format() : String()};
        // Linear search keeps the first-seen order, which the "s1", "s2"… IDs written in the head
        // depend on.
        auto it = std::find(styles.begin(), styles.end(), style);
        if (it == styles.end()) it = styles.insert(styles.end(), style);
        table += "    <Cell ss:Index=\"" + std::to_string(cell.Col + 1) + "\"";
        // Spans count the extra cells: ColSpan 3 gives MergeAcross 2, and a span of 1 writes
        // nothing.
        if (cell.ColSpan > 1) table += " ss:MergeAcross=\"" + std::to_string(cell.ColSpan - 1) + "\"";
        if (cell.RowSpan > 1) table += " ss:MergeDown=\"" + std::to_string(cell.RowSpan - 1) + "\"";
        table += " ss:StyleID=\"s" + std::to_string(it - styles.begin() + 1) + "\">";
        // Numbers are written through Decimal, with a point in any locale. A cell with empty text
        // gets no Data element.
        if (isNumber) table += "<Data ss:Type=\"Number\">" + Decimal(number.Value) + "</Data>";
        else if (!cell.Text.empty()) table += "<Data ss:Type=\"String\">" + Escape(cell.Text) + "</Data>";
        table += "</Cell>\n";
    }
    // An empty grid opened no row, so there is none to close.
    if (row >= 0) table += "   </Row>\n";

    String xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n";
    xml += "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
           " xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
           " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
           " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n";
    xml += " <DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n";
    if (!options.Creator.empty()) xml += "  <Author>" + Escape(options.Creator) + "</Author>\n";
    // The creation time is the current UTC time in ISO form.
    xml += "  <Created>" + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + "</Created>\n";
    xml += "  <Version>11.0</Version>\n </DocumentProperties>\n";
    xml += " <Styles>\n  <Style ss:ID=\"Default\" ss:Name=\"Normal\">\n   <Alignment ss:Vertical=\"Bottom\"/>\n"
           "   <Font ss:FontName=\"Arial\" x:CharSet=\"204\"/>\n  </Style>\n";
    for (std::size_t i = 0; i < styles.size(); ++i)
        xml += StyleXml("s" + std::to_string(i + 1), styles[i].first, styles[i].second);
    xml += " </Styles>\n <Worksheet ss:Name=\"Лист1\">\n";
    // An empty grid still declares a 1×1 table.
    xml += "  <Table ss:ExpandedColumnCount=\"" + std::to_string(std::max(1, grid.ColCount())) +
           "\" ss:ExpandedRowCount=\"" + std::to_string(std::max(1, grid.RowCount())) +
           "\" x:FullColumns=\"1\" x:FullRows=\"1\">\n";
    // Each grid column gets a fixed width, converted from pixels by Points.
    for (double width : grid.ColumnWidths) xml += "   <Column ss:AutoFitWidth=\"0\" ss:Width=\"" + Points(width) + "\"/>\n";
    // The table is written as it is, not copied after the styles it refers to.
    String tail = "  </Table>\n" + WorksheetOptions(pages);
    // Page breaks are added only when the options ask for them.
    if (options.PageBreaks) tail += RowBreaks(grid);
    tail += " </Worksheet>\n</Workbook>\n";
    // The three pieces are written one after the other in a single step; a failure raises
    // EReportError naming the file.
    WriteExport(fileName, {xml, table, tail});
}
