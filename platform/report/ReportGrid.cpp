/*
 * Lays out the text, rich-text and check-box objects of a set of report pages as one
 * spreadsheet-like grid. Collect walks each page's object tree into items with their placed bounds
 * and shown text. The left and right edges of every page's items merge through Boundaries into one
 * column set that all pages share, while each page gets its own row boundaries, appended below the
 * rows of earlier pages. Span maps an item's edges to cell indexes, and a per-page Occupancy
 * records which cell owns each place, so an item landing on a held corner joins that cell.
 * ParseShownNumber separately decides whether a cell text reads as a number.
 */
#include "report/ReportGrid.h"

#include "report/ReportRenderer.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <charconv>

namespace {

// Edges closer than this (pixels) are one boundary: objects meant to line up rarely do exactly.
constexpr double kEdgeTolerance = 1.0;

// One laid-out object with its page-placed bounds and the text its cell will show, worked out once
// in Collect so the later passes reuse them.
struct Item {
    const TReportObject* Object;
    TReportBounds Bounds;
    String Text;
};

// Walks depth-first, so items come in tree order with parents before children; a hidden object is
// skipped with its whole subtree, while a visible object that is not laid out still has its
// children searched.
void Collect(const std::vector<std::unique_ptr<TReportObject>>& objects, std::vector<Item>& items) {
    for (const auto& object : objects) {
        if (!object->Visible) continue;
        if (LaidOutInGrid(*object)) {
            String text;
            // A checked box shows "X" and an unchecked one shows empty text, so the partition
            // below places unchecked boxes after every texted item.
            if (object->Kind() == rkCheckBox) text = static_cast<const TReportCheckBox&>(*object).Checked ? "X" : "";
            else text = TReportRenderer::ShownText(*object);
            items.push_back(Item{object.get(), PlacedBounds(*object), text});
        }
        Collect(object->Children, items);
    }
}

// The boundaries: each the first of a run of values closer than the tolerance.
std::vector<double> Boundaries(std::vector<double> values) {
    // Each value is compared with the last kept edge, not with the previous value: 10, 10.6, 11.2,
    // 50 keep 10, 11.2 (11.2 − 10 ≥ 1) and 50, so a slow drift cannot stretch one boundary without
    // limit.
    std::sort(values.begin(), values.end());
    std::vector<double> edges;
    for (double v : values)
        if (edges.empty() || v - edges.back() >= kEdgeTolerance) edges.push_back(v);
    return edges;
}

// The boundary a value belongs to.
int EdgeIndex(const std::vector<double>& edges, double v) {
    // The tiny epsilon lets a value equal to an edge count as that edge despite rounding; with
    // edges {0, 50, 120}, both 50 and 50.5 give 1, and a value below the first edge is clamped to
    // 0.
    auto it = std::upper_bound(edges.begin(), edges.end(), v + 1e-9);
    return std::max(0, static_cast<int>(it - edges.begin()) - 1);
}

// From the edges' indexes of an object to a span of at least one column or row.
void Span(const std::vector<double>& edges, double from, double to, int& first, int& count) {
    // With edges {0, 50, 120}, an object from 0 to 120 gives first 0 and count 2; when both of its
    // edges fall in one boundary run, count is still 1, and first is pulled back so a span
    // starting at the last edge lands in the last cell.
    first = EdgeIndex(edges, from);
    int last = EdgeIndex(edges, to);
    const int cells = static_cast<int>(edges.size()) - 1;
    first = std::min(first, cells - 1);
    count = std::max(1, last - first);
    count = std::min(count, cells - first);
}

std::vector<double> Widths(const std::vector<double>& edges) {
    std::vector<double> widths;
    for (std::size_t i = 1; i < edges.size(); ++i) widths.push_back(edges[i] - edges[i - 1]);
    return widths;
}

// Which cell holds each place of one page's rows.
class Occupancy {
public:
    // A place holds -1 while free, otherwise the index of its cell counted from the page's first
    // cell; At does no bounds checks, so callers keep rows and columns within the sizes given
    // here.
    Occupancy(int rows, int cols) : FCols(cols), FCells(static_cast<std::size_t>(rows) * cols, -1) {}
    int& At(int row, int col) { return FCells[static_cast<std::size_t>(row) * FCols + col]; }
    bool Free(int row, int col, int rows, int cols) {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c)
                if (At(r, c) >= 0) return false;
        return true;
    }
    void Take(int row, int col, int rows, int cols, int cell) {
        for (int r = row; r < row + rows; ++r)
            for (int c = col; c < col + cols; ++c) At(r, c) = cell;
    }

private:
    int FCols;
    std::vector<int> FCells;
};

}  // namespace

bool LaidOutInGrid(const TReportObject& object) {
    if (object.Kind() != rkText && object.Kind() != rkRichText && object.Kind() != rkCheckBox) return false;
    const TReportBounds b = PlacedBounds(object);
    return b.Width > 0 && b.Height > 0;
}

// Runs two passes: the first gathers every page's items, reporting each page through PageTaken, so
// that all pages share one column set; the second builds each page's rows and cells.
TReportGrid LayOutReportGrid(const std::vector<const TReportPage*>& pages, const TReportGridOptions& options) {
    std::vector<std::vector<Item>> pageItems(pages.size());
    std::vector<double> xs;
    if (options.FromOrigin) xs.push_back(0);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (options.PageTaken) options.PageTaken(static_cast<int>(p) + 1);
        Collect(pages[p]->Objects(), pageItems[p]);
        // Objects with text are placed first: an empty framed box under them gives way.
        std::stable_partition(pageItems[p].begin(), pageItems[p].end(), [](const Item& i) { return !i.Text.empty(); });
        for (const Item& item : pageItems[p]) {
            xs.push_back(item.Bounds.Left);
            xs.push_back(item.Bounds.Left + item.Bounds.Width);
        }
    }
    TReportGrid grid;
    const std::vector<double> columns = Boundaries(xs);
    // Fewer than two x boundaries leaves no column to form (no items, or all edges within the
    // tolerance); every page then starts at row 0 and the grid has no cells.
    if (columns.size() < 2) {
        grid.PageRows.assign(pages.size(), 0);
        return grid;
    }
    grid.ColumnWidths = Widths(columns);
    grid.Left = columns.front();
    const int cols = grid.ColCount();

    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The first row is recorded even for a page that adds no rows, so PageRows holds one entry
        // per page, and such a page shares its first row with the next.
        const int firstRow = grid.RowCount();
        grid.PageRows.push_back(firstRow);
        std::vector<double> ys;
        if (options.FromOrigin) ys.push_back(0);
        for (const Item& item : pageItems[p]) {
            ys.push_back(item.Bounds.Top);
            ys.push_back(item.Bounds.Top + item.Bounds.Height);
        }
        const std::vector<double> rows = Boundaries(ys);
        if (rows.size() < 2) continue;
        const std::vector<double> heights = Widths(rows);
        grid.RowHeights.insert(grid.RowHeights.end(), heights.begin(), heights.end());
        // The indexes kept in Occupancy count from this offset, because each page has its own
        // occupancy.
        const std::size_t pageCells = grid.Cells.size();
        Occupancy taken(static_cast<int>(heights.size()), cols);
        for (const Item& item : pageItems[p]) {
            int col, colSpan, row, rowSpan;
            Span(columns, item.Bounds.Left, item.Bounds.Left + item.Bounds.Width, col, colSpan);
            Span(rows, item.Bounds.Top, item.Bounds.Top + item.Bounds.Height, row, rowSpan);
            // Only the top left place is checked: when it is held, the item's text joins the
            // holder's on a new line, and an item without text adds nothing.
            if (int holder = taken.At(row, col); holder >= 0) {
                TReportCell& cell = grid.Cells[pageCells + static_cast<std::size_t>(holder)];
                if (!item.Text.empty()) cell.Text += cell.Text.empty() ? item.Text : "\n" + item.Text;
                continue;
            }
            // As much of the object's span as is still free, first across, then down.
            int across = 1;
            while (across < colSpan && taken.Free(row, col + across, 1, 1)) ++across;
            // For example, an item spanning three columns and two rows whose second column is
            // already held shrinks to one column, then grows down only while a whole row of that
            // width stays free.
            int down = 1;
            while (down < rowSpan && taken.Free(row + down, col, 1, across)) ++down;
            const int index = static_cast<int>(grid.Cells.size() - pageCells);
            taken.Take(row, col, down, across, index);
            grid.Cells.push_back(TReportCell{item.Object, item.Text, col, firstRow + row, across, down});
        }
        // Sorting after all of the page's items are placed keeps the Occupancy indexes valid while
        // placing, and the range starts at this page's first cell, so earlier pages keep their
        // order.
        std::sort(grid.Cells.begin() + static_cast<std::ptrdiff_t>(pageCells), grid.Cells.end(),
                  [](const TReportCell& a, const TReportCell& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });
    }
    return grid;
}

// Grouped with two decimals gives "#,##0.00"; ungrouped with no decimals gives "0".
String TShownNumber::Format() const {
    String format = Grouped ? "#,##0" : "0";
    if (Decimals > 0) format += "." + String(static_cast<std::size_t>(Decimals), '0');
    return format;
}

// For "-1 234,5", plain becomes "-1234" with groups {1, 3}, then "-1234.5" after the comma, giving
// Value -1234.5, Decimals 1 and Grouped true.
bool ParseShownNumber(const String& text, TShownNumber& number) {
    // Spaces that group digits: the ordinary one and the no-break ones (U+00A0, U+202F).
    auto groupSpace = [&](std::size_t i) -> std::size_t {
        if (text.compare(i, 1, " ") == 0) return 1;
        if (text.compare(i, 2, "\xC2\xA0") == 0) return 2;
        if (text.compare(i, 3, "\xE2\x80\xAF") == 0) return 3;
        return 0;
    };
    std::size_t i = 0;
    String plain;
    if (i < text.size() && text[i] == '-') {
        plain += '-';
        ++i;
    }
    // Counts the digits of each space-separated run of the integer part; a group space is taken
    // only after a digit in the current run, so a leading or doubled space ends the scan.
    std::vector<int> groups{0};
    bool grouped = false;
    for (; i < text.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            plain += text[i];
            ++groups.back();
        } else if (std::size_t n = groupSpace(i); n > 0 && groups.back() > 0) {
            grouped = true;
            groups.push_back(0);
            i += n - 1;
        } else {
            break;
        }
    }
    const bool negative = !plain.empty() && plain[0] == '-';
    const int intDigits = static_cast<int>(plain.size()) - (negative ? 1 : 0);
    // Rejects no integer digits (empty text, a lone minus, a leading space) and a trailing group
    // space, which leaves the last group empty.
    if (intDigits == 0 || groups.back() == 0) return false;
    // Groups after the first hold three digits, the first one to three.
    if (grouped && (groups.front() > 3 || std::any_of(groups.begin() + 1, groups.end(), [](int g) { return g != 3; })))
        return false;
    const char firstDigit = plain[negative ? 1 : 0];
    // Rejects leading zeros such as "012" while keeping "0" and "0,5".
    if (firstDigit == '0' && intDigits > 1) return false;
    int decimals = 0;
    // A point or a comma both serve as the decimal separator, but at least one digit must follow
    // it.
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        plain += '.';
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++decimals) plain += text[i];
        if (decimals == 0) return false;
    }
    // The whole text must be used up, and at most 15 digits keep the value within the significant
    // digits a double holds.
    if (i != text.size() || intDigits + decimals > 15) return false;
    // from_chars reads the C locale's point whatever the program's locale says.
    std::from_chars(plain.data(), plain.data() + plain.size(), number.Value);
    number.Decimals = decimals;
    number.Grouped = grouped;
    return true;
}
