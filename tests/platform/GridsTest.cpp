/*
 * Tests the string grid through a fixture form: cell geometry and hit testing, how counts clamp
 * the current cell and top row, keys, mouse, wheel and scroll-bar navigation, painting, sparse
 * cell storage, tabbing, sizing and moving lines, the in-place editor, and auto-scrolling while a
 * selection is dragged. TLogGrid overrides Click, SelectCell and TopLeftChanged, records each call
 * and then calls the base, so tests can compare the order of these callbacks as one Joined string.
 * SetUp sizes the grid so that its client area is exactly kClientWidth by kClientHeight beside a
 * vertical bar, creates the window handle and clears the log, so each test starts at cell 1,1 with
 * an empty log. Input is sent through the harness functions vclKey, vclMouseDown and the others.
 */
#include "vcl/Grids.h"

#include "support/Harness.h"
#include "vcl/Bridge_p.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <memory>

namespace {

// A string grid that logs the framework's calls it overrides.
class TLogGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    using TStringGrid::MoveColRow;
    // Entries read like "select 1,8" or "topleft 1,4", and tests compare them in order.
    std::vector<String> Log;

protected:
    // The click logs the current cell at the moment it fires, so after a refused selection it
    // still shows the old row.
    void Click() override {
        Log.push_back("click " + std::to_string(Col()) + "," + std::to_string(Row()));
        TStringGrid::Click();
    }
    // The requested cell is logged before the base decides, so refused cells appear too; the
    // base's answer is returned so a refusal still takes effect.
    bool SelectCell(int aCol, int aRow) override {
        Log.push_back("select " + std::to_string(aCol) + "," + std::to_string(aRow));
        return TStringGrid::SelectCell(aCol, aRow);
    }
    // The new left column and top row are logged after they have changed.
    void TopLeftChanged() override {
        Log.push_back("topleft " + std::to_string(LeftCol()) + "," + std::to_string(TopRow()));
        TStringGrid::TopLeftChanged();
    }
};

// The fixture's grid: a header row of 24 and rows of 20, four columns of 50, lines of 1, inside a
// sunken edge of 2 with a vertical scroll bar of 16. Exactly five scrolled rows are wholly on view.
constexpr int kClientWidth = 4 * 51;
// 130 = a header of 24 plus its line, then five rows of 20 plus their lines; likewise 4 × 51 is
// four columns of 50 with their lines.
constexpr int kClientHeight = 25 + 5 * 21;

class GridsTest : public AppTest {
protected:
    // The grid's outer size adds 4 for the two-pixel edge on each side and 16 for the bar, so the
    // client area comes out at exactly the constants; the header's height is set before RowCount
    // grows, and the new rows take the default of 20.
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        grid = new TLogGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, kClientWidth + 4 + 16, kClientHeight + 4);
        grid->SetColCount(4);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(20);
        grid->SetRowHeights(0, 24);
        grid->SetRowCount(20);
        // Scroll-bar state and the window handle exist only after this, which several tests read
        // directly.
        grid->HandleNeeded();  // the grid's window exists, as on a form that was shown
        // Setting the counts and sizes already produced callbacks, which are dropped so each test
        // sees only its own.
        grid->Log.clear();
    }

    // The EXPECT records a failed call but the info is returned all the same.
    SCROLLINFO Bar(int bar) {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(grid->Handle(), bar, &info));
        return info;
    }

    void Key(int vk, TShiftState shift = 0) { vclKey(grid, vk, shift); }

    // The form owns the grid and the other controls the tests create on it, so resetting it frees
    // them all.
    std::unique_ptr<TForm> form;
    TLogGrid* grid = nullptr;
};

// Lines are joined with "; " and no leading separator.
String Joined(const std::vector<String>& log) {
    String all;
    for (const auto& line : log) all += (all.empty() ? "" : "; ") + line;
    return all;
}

}  // namespace

// Scrolled cells sit after their lines: column c starts at c × 51 and row r at 25 + (r - 1) × 21,
// so cell 2,3 spans x 102 to 152 and y 67 to 87. Fixed cells never move, while scrolled cells
// shift with the top row.
TEST_F(GridsTest, CellsSitBesideTheirLinesAndOnlyTheScrolledOnesMove) {
    EXPECT_EQ(grid->ClientWidth(), kClientWidth);
    EXPECT_EQ(grid->ClientHeight(), kClientHeight);
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    EXPECT_EQ(grid->VisibleColCount(), 3);
    EXPECT_EQ(grid->CellRect(0, 0), TRect(0, 0, 50, 24));
    EXPECT_EQ(grid->CellRect(2, 3), TRect(102, 25 + 2 * 21, 152, 25 + 2 * 21 + 20));

    grid->SetTopRow(10);
    // Row 3 is above the top row 10, so its rectangle is empty.
    EXPECT_EQ(grid->CellRect(2, 3), TRect(0, 0, 0, 0));
    EXPECT_EQ(grid->CellRect(2, 10), TRect(102, 25, 152, 45));
    EXPECT_EQ(grid->CellRect(0, 0), TRect(0, 0, 50, 24));  // the header stays
    // A row partly on view is cut at the client area.
    grid->SetRowHeights(14, 30);
    // Row 14 starts at 109 and would end at 139, so it is cut at 130; only rows 10 to 13 remain
    // wholly on view.
    EXPECT_EQ(grid->CellRect(1, 14), TRect(51, 25 + 4 * 21, 101, kClientHeight));
    EXPECT_EQ(grid->VisibleRowCount(), 4);

    const struct {
        int x, y, col, row;
    } points[] = {{0, 0, 0, 0}, {49, 23, 0, 0}, {50, 24, 0, 0}, {51, 25, 1, 10}, {203, 129, 3, 14},
                  {204, 10, -1, 0}, {10, kClientHeight, 0, -1}, {-1, 5, -1, 0}};
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(grid->MouseCoord(p.x, p.y), (TGridCoord{p.col, p.row}));
    }
}

// SetRow(15) scrolls so that rows 11 to 15 are on view. A count at or below the fixed rows lowers
// them, and a count of 0 is raised to 1.
TEST_F(GridsTest, CountsKeepTheFixedCellsTheCurrentCellAndTheTopRowInside) {
    grid->SetRow(15);
    EXPECT_EQ(grid->TopRow(), 11);
    grid->SetRowCount(1);
    EXPECT_EQ(grid->FixedRows(), 0);  // a count at or below the fixed rows lowers them
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->TopRow(), 0);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 1);
    // One row cannot have a fixed row, four columns cannot all be fixed, and row 1 does not exist,
    // so each of these throws.
    EXPECT_THROW(grid->SetFixedRows(1), EInvalidGridOperation);
    EXPECT_THROW(grid->SetFixedCols(4), EInvalidGridOperation);
    EXPECT_THROW(grid->SetRow(1), EInvalidGridOperation);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowHeights(2), 20);  // new rows take the default height
    grid->SetDefaultRowHeight(18);
    EXPECT_EQ(grid->RowHeights(0), 18);  // and a new default applies to every row
    grid->SetRow(2);
    // With 3 rows, fixing 2 pushes the current row and the top row to 2; removing the fixed rows
    // brings both back to 0.
    grid->SetFixedRows(2);  // new fixed rows: the view and the current cell start after them
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->SetFixedRows(0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->TopRow(), 0);
}

// The top row takes any scrolled row up to the last, even when the page below is not full. 25 is
// past the last row and 0 is fixed, and neither is logged. The left column stays 1 in each entry.
TEST_F(GridsTest, TopRowTakesAnyRowUpToTheLastAndTellsOfEachChange) {
    grid->SetTopRow(19);  // beyond the last full page: still taken
    grid->SetTopRow(25);
    grid->SetTopRow(0);   // fixed rows never scroll
    grid->SetTopRow(1);
    EXPECT_EQ(Joined(grid->Log), "topleft 1,19; topleft 1,1");
    EXPECT_EQ(grid->Row(), 1);  // scrolling leaves the current cell alone
}

// Moving the current row from code selects, then scrolls so that row 8 is the last on view with
// top 4, then clicks. A refused row leaves the current row at 8 and still clicks.
TEST_F(GridsTest, ANewRowFromCodeIsSelectedFocusedAndScrolledIntoView) {
    grid->SetRow(8);
    EXPECT_EQ(Joined(grid->Log), "select 1,8; topleft 1,4; click 1,8");
    grid->OnSelectCell = [](TObject*, int, int aRow, bool& canSelect) { canSelect = aRow != 9; };
    grid->Log.clear();
    grid->SetRow(9);
    EXPECT_EQ(grid->Row(), 8);
    EXPECT_EQ(Joined(grid->Log), "select 1,9; click 1,8");  // the click comes also when refused
    // Row 3 now lies above the top row 4, and it stays there.
    grid->MoveColRow(2, 3, true, false);                    // no click, no scrolling
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TopRow(), 4);
}

// Each step starts where the last one ended, beginning at cell 1,1 with top 1 and five full rows
// on view. Page down moves the row and the top by five, ctrl page up and down go to the first and
// last full row on view, and ctrl end goes to 3,19 with top 15 so that rows 15 to 19 show.
TEST_F(GridsTest, KeysMoveTheCurrentCellAsTheFrameworkGridDoes) {
    const struct {
        const char* name;
        int vk;
        TShiftState shift;
        int col, row, top;
    } steps[] = {
        {"down", VK_DOWN, 0, 1, 2, 1},
        {"page down", VK_NEXT, 0, 1, 7, 6},
        {"ctrl page up: top row", VK_PRIOR, ssCtrl, 1, 6, 6},
        {"ctrl page down: last full row", VK_NEXT, ssCtrl, 1, 10, 6},
        {"right", VK_RIGHT, 0, 2, 10, 6},
        {"end: last column", VK_END, 0, 3, 10, 6},
        {"home: first scrolled column", VK_HOME, 0, 1, 10, 6},
        {"ctrl end: last cell", VK_END, ssCtrl, 3, 19, 15},
        {"page down at the end", VK_NEXT, 0, 3, 19, 15},
        {"ctrl up scrolls only", VK_UP, ssCtrl, 3, 19, 14},
        {"page up: scrolled, then the current row brought on view", VK_PRIOR, 0, 3, 14, 10},
        {"ctrl home: first cell", VK_HOME, ssCtrl, 1, 1, 1},
        {"up at the top", VK_UP, 0, 1, 1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Key(s.vk, s.shift);
        EXPECT_EQ(grid->Col(), s.col);
        EXPECT_EQ(grid->Row(), s.row);
        EXPECT_EQ(grid->TopRow(), s.top);
    }
}

// On a shown form with another control that takes tab stops, the arrow keys still move the cell
// rather than the focus.
TEST_F(GridsTest, OnAShownFormTheArrowsMoveTheCellAndKeepTheFocus) {
    auto* other = new TLogGrid(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 40);
    other->SetTabStop(true);
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

// With row select, End goes to the last row rather than the last column, and the selection, given
// as left, top, right, bottom, spans every scrolled column of that row.
TEST_F(GridsTest, RowSelectGoesToTheFirstAndLastRowAndSelectsWholeRows) {
    grid->SetOptions(grid->Options() | goRowSelect);
    Key(VK_END);
    EXPECT_EQ(grid->Row(), 19);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 19, 3, 19}));
    Key(VK_HOME);
    EXPECT_EQ(grid->Row(), 1);
}

// Range select is on by default, so shifted arrows grow the selection from 1,1 to 2,2; once it is
// off, a shifted arrow just moves to a single cell.
TEST_F(GridsTest, ShiftExtendsTheSelectionOnlyWithRangeSelect) {
    Key(VK_DOWN, ssShift);
    Key(VK_RIGHT, ssShift);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 2}));
    grid->SetOptions(grid->Options() & ~goRangeSelect);
    Key(VK_DOWN, ssShift);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 2, 3}));
}

// The press at 60,72 is column 1 (x 51 to 101) and row 3 (y 67 to 87); it selects on the press and
// takes the focus. Dragging to 110,93 reaches 2,4, and the release clicks with the current cell
// still at the press.
TEST_F(GridsTest, APressSelectsTheCellAndTheReleaseClicks) {
    form->Show();
    Application->ProcessMessages();
    vclMouseDown(grid, mbLeft, 60, 25 + 21 * 2 + 5);
    EXPECT_EQ(Joined(grid->Log), "select 1,3");
    EXPECT_TRUE(grid->Focused());
    vclMouseMove(grid, 110, 25 + 21 * 3 + 5, ssLeft);
    vclMouseUp(grid, mbLeft, 110, 25 + 21 * 3 + 5);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 3, 2, 4}));  // dragged: a range
    EXPECT_EQ(grid->Log.back(), "click 1,3");
    grid->Log.clear();
    // A click in the fixed cells neither selects nor clicks.
    vclClick(grid, 10, 10);  // fixed cells are not selected
    EXPECT_TRUE(grid->Log.empty());
}

// While the press holds the mouse, moves over the frame are the cells' moves, not the scroll bar's.
TEST_F(GridsTest, APressCapturesTheMouseForTheCellsAlsoOverTheFrame) {
    // The harness's window coordinates include the two-pixel edge, so window x 2 + 204 + 8 lies
    // over the scroll bar and reaches OnMouseMove as client x 212.
    form->Show();
    Application->ProcessMessages();
    std::vector<int> moves;
    grid->OnMouseMove = [&](TObject*, TShiftState, int x, int) { moves.push_back(x); };
    vclMouseDown(grid, mbLeft, 60, 25 + 5);
    EXPECT_EQ(QWidget::mouseGrabber(), vclWidgetOf(grid)->ClientWidget());
    vclWindowMouseMove(grid, 2 + kClientWidth + 8, 2 + 25 + 5);
    vclMouseUp(grid, mbLeft, kClientWidth + 8, 25 + 5);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(moves, std::vector<int>{kClientWidth + 8});
}

// Each 120 of wheel delta moves the current row by one, down for negative deltas. Half notches add
// up until they make a whole one, and a handler that sets handled stops the move.
TEST_F(GridsTest, TheWheelMovesTheCurrentRowByANotchUnlessAHandlerTakesIt) {
    vclWheel(grid, -120);
    EXPECT_EQ(grid->Row(), 2);
    vclWheel(grid, -60);  // half a notch waits for the other half
    EXPECT_EQ(grid->Row(), 2);
    vclWheel(grid, -60);
    EXPECT_EQ(grid->Row(), 3);
    vclWheel(grid, 240);
    EXPECT_EQ(grid->Row(), 1);
    vclWheel(grid, 120);  // nothing above the first scrolled row
    EXPECT_EQ(grid->Row(), 1);
    grid->OnMouseWheelDown = [](TObject*, TShiftState, TPoint, bool& handled) { handled = true; };
    vclWheel(grid, -120);
    EXPECT_EQ(grid->Row(), 1);
}

// The bar's range counts only the scrolled rows: 19 rows give positions 0 to 18, with a page of
// the 5 rows on view. Its position is the top row minus the fixed rows, so top 5 gives 4.
TEST_F(GridsTest, TheVerticalScrollBarShowsWhenRowsDoNotFitAndFollowsTheTopRow) {
    EXPECT_TRUE(winScrollBarShown(grid->Handle(), SB_VERT));
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_HORZ));
    SCROLLINFO info = Bar(SB_VERT);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 18);
    EXPECT_EQ(info.nPage, 5u);
    EXPECT_EQ(info.nPos, 0);
    grid->SetTopRow(5);
    EXPECT_EQ(Bar(SB_VERT).nPos, 4);

    // Rows that all fit take the bar away (the view fills up again), and the client area grows by
    // the bar's width.
    int sizeMessages = 0;
    grid->OnResize = [&](TObject*) { ++sizeMessages; };
    // Five scrolled rows all fit, so the bar goes and the top row returns to 1; the client area
    // widens by the bar's 16 pixels, with one resize.
    grid->SetRowCount(6);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
    EXPECT_EQ(grid->ClientWidth(), kClientWidth + 16);
    EXPECT_EQ(sizeMessages, 1);
    // With ssNone the bar stays hidden even when the rows no longer fit.
    grid->SetScrollBars(ssNone);
    grid->SetRowCount(20);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
}

// The scroll code goes in the low word of WPARAM and the position in the high word. The top row
// ends at 15, where rows 15 to 19 fill the page. Without goThumbTracking, dragging the thumb does
// not scroll and only the final position does, 12 giving top 13. The current row stays 1
// throughout.
TEST_F(GridsTest, ScrollMessagesMoveTheTopRowWithinTheLastFullPage) {
    const struct {
        int code, pos, top;
    } steps[] = {{SB_LINEDOWN, 0, 2},     {SB_PAGEDOWN, 0, 7},   {SB_THUMBTRACK, 12, 7}, {SB_THUMBPOSITION, 12, 13},
                 {SB_PAGEDOWN, 0, 15},    {SB_LINEDOWN, 0, 15},  {SB_LINEUP, 0, 14},     {SB_TOP, 0, 1},
                 {SB_BOTTOM, 0, 15},      {SB_PAGEUP, 0, 10}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.code) + " " + std::to_string(s.pos));
        grid->Perform(WM_VSCROLL, static_cast<WPARAM>(s.code) | (static_cast<WPARAM>(s.pos) << 16), 0);
        EXPECT_EQ(grid->TopRow(), s.top);
    }
    EXPECT_EQ(grid->Row(), 1);
    grid->SetOptions(grid->Options() | goThumbTracking);
    // With thumb tracking, the dragged position 3 scrolls at once, to top 4.
    grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (3u << 16), 0);
    EXPECT_EQ(grid->TopRow(), 4);
}

TEST_F(GridsTest, PressesOnTheScrollBarScrollThroughItsMessages) {
    // The middle of the 16-pixel bar, in window coordinates that include the two-pixel edge.
    const int barX = 2 + kClientWidth + 8;
    // Starting from the top makes the expected rows below independent of the previous state.
    grid->Perform(WM_VSCROLL, SB_TOP, 0);
    // The down arrow at the bottom of the bar: one line at once.
    vclWindowMouseDown(grid, mbLeft, barX, 2 + kClientHeight - 5);
    // One line is scrolled on the press, and the release adds none.
    EXPECT_EQ(grid->TopRow(), 2);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight - 5);
    EXPECT_EQ(grid->TopRow(), 2);
    // The track below the thumb: a page.
    vclWindowMouseDown(grid, mbLeft, barX, 2 + kClientHeight - 25);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight - 25);
    EXPECT_EQ(grid->TopRow(), 7);
    EXPECT_EQ(grid->Row(), 1);
}

// A scroll message's position fits in the high word of WPARAM, too small for 99995, yet dragging
// the thumb past the track's end still reaches the last full page, 100000 - 5.
TEST_F(GridsTest, TheThumbReachesRowsBeyondWhatAScrollMessageCarries) {
    grid->SetRowCount(100000);
    const int barX = 2 + kClientWidth + 8;
    // 2 + 16 + 3 is just below the up arrow, on the thumb at the top of the track.
    vclWindowMouseDown(grid, mbLeft, barX, 2 + 16 + 3);  // on the thumb at the top of the track
    vclWindowMouseMove(grid, barX, 2 + kClientHeight + 50);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight + 50);
    EXPECT_EQ(grid->TopRow(), 99995);  // the last full page
}

// Pixel reads: the edge's two shades, a fixed cell in button face, black lines after the fixed
// column and below the fixed row, a scrolled cell in window colour with a silver line at x 101,
// and the current cell 1,1 highlighted even without focus.
TEST_F(GridsTest, PaintsFixedAndScrolledCellsWithTheirLinesInsideASunkenEdge) {
    grid->SetCells(2, 2, "text");
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    auto client = [&](int x, int y) { return PixelAt(&bitmap, 2 + x, 2 + y); };
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), ColorToRGB(clBtnShadow));  // the sunken edge
    EXPECT_EQ(PixelAt(&bitmap, 1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(client(20, 12), ColorToRGB(clBtnFace));     // a fixed cell
    EXPECT_EQ(client(50, 12), clBlack);                   // the line after a fixed column
    EXPECT_EQ(client(75, 24), clBlack);                   // and below the fixed row
    EXPECT_EQ(client(120, 35), ColorToRGB(clWindow));     // a scrolled cell
    EXPECT_EQ(client(101, 35), clSilver);                 // its line
    EXPECT_EQ(client(75, 35), ColorToRGB(clHighlight));   // the selected cell, the grid unfocused
    // The scroll bar beside the client area: its thumb at the top of the track, the track below.
    const int barX = 2 + kClientWidth + 7;
    EXPECT_EQ(PixelAt(&bitmap, barX, 2 + 16 + 10), ColorToRGB(clBtnFace));
    EXPECT_NE(PixelAt(&bitmap, barX, 2 + 100), PixelAt(&bitmap, barX + 1, 2 + 100));
}

TEST_F(GridsTest, StringGridDrawsTheTextTwoPixelsInThenCallsOnDrawCell) {
    grid->SetCells(2, 2, "text");
    std::vector<String> drawn;
    grid->OnDrawCell = [&](TObject*, int aCol, int aRow, TRect rect, TGridDrawState state) {
        if (aCol == 2 && aRow == 2) drawn.push_back("cell " + std::to_string(rect.left) + "," + std::to_string(rect.top));
    };
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    const auto calls = recorder.Drawn("text");
    ASSERT_EQ(calls.size(), 1u);
    // Cell 2,2 spans x 102 to 152 and y 46 to 66, and the text is drawn clipped to it.
    EXPECT_EQ(TRect(calls[0].rect), TRect(102, 46, 152, 66));  // clipped to the cell
    EXPECT_TRUE(calls[0].flags & ETO_CLIPPED);
    // OnDrawCell receives the cell's own rectangle after the text has been drawn.
    EXPECT_EQ(drawn, std::vector<String>{"cell 102,46"});
}

// Shrinking the row count keeps stored text that can come back on a regrow; cells far beyond the
// counts read as empty, and negative indexes throw.
TEST_F(GridsTest, StringGridCellsAreSparseAndSurviveAShrink) {
    grid->SetCells(3, 19, "last");
    grid->SetObjects(1, 2, grid);
    grid->SetRowCount(5);
    EXPECT_EQ(grid->Cells(3, 19), "last");
    grid->SetRowCount(20);
    EXPECT_EQ(grid->Cells(3, 19), "last");
    EXPECT_EQ(grid->Cells(100, 1000), "");
    EXPECT_EQ(grid->Objects(1, 2), grid);
    EXPECT_THROW(grid->Cells(-1, 0), EInvalidGridOperation);
}

TEST_F(GridsTest, RowsAndColsAreListsOverTheCells) {
    // A row list has one entry per column, and SetRows copies both strings and objects from
    // another row.
    grid->Rows(2)->SetStrings(0, "a");
    grid->SetCells(1, 2, "b");
    grid->SetObjects(1, 2, form.get());
    grid->SetRows(7, grid->Rows(2));
    EXPECT_EQ(grid->Cells(0, 7), "a");
    EXPECT_EQ(grid->Cells(1, 7), "b");
    EXPECT_EQ(grid->Objects(1, 7), form.get());
    // A row list has ColCount entries, four, and a column list RowCount entries, twenty.
    EXPECT_EQ(grid->Rows(7)->Count(), 4);
    EXPECT_EQ(grid->Cols(1)->Count(), 20);
    EXPECT_EQ(grid->Cols(1)->Strings(7), "b");

    TStringList shorter;
    shorter.Add("x");
    // A list shorter than the row writes its entries and clears the remaining cells and their
    // objects.
    grid->SetRows(7, &shorter);  // the cells beyond the list are emptied
    EXPECT_EQ(grid->Cells(0, 7), "x");
    EXPECT_EQ(grid->Cells(1, 7), "");
    EXPECT_EQ(grid->Objects(1, 7), nullptr);
    grid->Cols(0)->Clear();
    EXPECT_EQ(grid->Cells(0, 2), "");
    // A row list's length is fixed by the column count, so inserting or deleting throws.
    EXPECT_THROW(grid->Rows(1)->Insert(0, "x"), EInvalidGridOperation);
    EXPECT_THROW(grid->Rows(1)->Delete(0), EInvalidGridOperation);
}

// ---- Tabs, sizing, moving, editing, scrolling a drag ----------------------------------------------

TEST_F(GridsTest, WithGoTabsTabGoesRoundTheCellsElseToTheNextControl) {
    // Without goTabs, Tab moves the focus to the next control, here the second grid.
    auto* other = new TLogGrid(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 40);
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    Key(VK_TAB);
    EXPECT_TRUE(other->Focused());

    grid->SetFocus();
    grid->SetOptions(grid->Options() | goTabs);
    grid->SetCol(2);
    struct Step {
        TShiftState shift;
        TGridCoord cell;
    };
    // From 2,1 with goTabs, Tab goes to 3,1, wraps to column 1 of the next row, and Shift+Tab goes
    // back the same way.
    const Step steps[] = {{0, {3, 1}}, {0, {1, 2}}, {ssShift, {3, 1}}, {ssShift, {2, 1}}};
    for (const Step& step : steps) {
        Key(VK_TAB, step.shift);
        EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), step.cell);
    }
    grid->SetCol(3);
    // From the last cell, Tab wraps to the first scrolled cell and Shift+Tab wraps back, and the
    // focus stays in the grid.
    grid->SetRow(19);
    Key(VK_TAB);
    EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{1, 1})) << "round the end of the grid";
    Key(VK_TAB, ssShift);
    EXPECT_EQ((TGridCoord{grid->Col(), grid->Row()}), (TGridCoord{3, 19}));
    EXPECT_TRUE(grid->Focused());
}

// Column 1 ends at x 101, row 1 at y 45: a drag from there in the fixed row (column) sizes it.
TEST_F(GridsTest, DraggingALineInTheFixedCellsSizesTheColumnOrRow) {
    // Column 1 ends at 101 and row 1 at 45. The sizing cursor shows over those lines within the
    // fixed cells, and an arrow inside a cell.
    form->Show();
    Application->ProcessMessages();
    grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
    auto cursor = [&] { return vclWidgetOf(grid)->ClientWidget()->cursor().shape(); };
    vclMouseMove(grid, 100, 10);
    EXPECT_EQ(cursor(), Qt::SplitHCursor) << "over a line that sizes";
    vclMouseMove(grid, 10, 45);
    EXPECT_EQ(cursor(), Qt::SplitVCursor);
    vclMouseMove(grid, 75, 10);
    EXPECT_EQ(cursor(), Qt::ArrowCursor);
    vclMouseDown(grid, mbLeft, 100, 10);
    // The press at 100 was one pixel before the line at 101, so the drag line is drawn at 122, the
    // mouse's 121 plus that same one pixel, while the width stays 50 until the release.
    vclMouseMove(grid, 121, 10, ssLeft);
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 2 + 122, 2 + 80), ColorToRGB(clWindowText))
        << "the line where the border goes, as far from the mouse as at the press";
    EXPECT_EQ(grid->ColWidths(1), 50) << "sized on the release";
    vclMouseUp(grid, mbLeft, 121, 10);
    // Worked through: 50 + (121 - 100) = 71.
    EXPECT_EQ(grid->ColWidths(1), 71);

    vclMouseDown(grid, mbLeft, 10, 45);
    vclMouseMove(grid, 10, 60, ssLeft);
    vclMouseUp(grid, mbLeft, 10, 60);
    // Row 1 grows by 60 - 45 = 15, from 20 to 35.
    EXPECT_EQ(grid->RowHeights(1), 35);

    // Row 2 now spans y 67 to 87, so a press there selects instead of sizing.
    vclMouseDown(grid, mbLeft, 122, 80);  // the same line among the scrolled cells selects
    vclMouseMove(grid, 140, 80, ssLeft);
    vclMouseUp(grid, mbLeft, 140, 80);
    EXPECT_EQ(grid->ColWidths(1), 71);
    EXPECT_EQ(grid->Row(), 2);

    grid->SetOptions(grid->Options() & ~goColSizing);
    // x 122 is now the line after column 1, whose width is 71, but without goColSizing a drag
    // there changes nothing.
    vclMouseDown(grid, mbLeft, 122, 10);
    vclMouseMove(grid, 150, 10, ssLeft);
    vclMouseUp(grid, mbLeft, 150, 10);
    EXPECT_EQ(grid->ColWidths(1), 71) << "without goColSizing";
}

// The line is caught anywhere from two pixels before it to its far edge: wherever the press was,
// a click leaves the size alone and a drag changes it by exactly as far as the mouse went.
TEST_F(GridsTest, ASizingDragChangesTheSizeByTheMouseMovementWhereverOnTheLineItStarted) {
    // Presses from two pixels before the line to one pixel after it, with moves of 0, +17 and -12;
    // the size must change by exactly the move. For example a press at 99 released at 116 gives
    // column 1 a width of 67. The sizes are reset each round.
    form->Show();
    Application->ProcessMessages();
    grid->SetOptions(grid->Options() | goColSizing | goRowSizing);
    struct Line {
        const char* name;
        bool column;
        int at;  // where column 1 (row 1) ends and its line begins
    };
    for (const Line line : {Line{"column", true, 101}, Line{"row", false, 45}}) {
        for (int offset = -2; offset <= 1; ++offset) {
            for (int distance : {0, 17, -12}) {
                SCOPED_TRACE(std::string(line.name) + " pressed at " + std::to_string(offset) + " from its line, moved " +
                             std::to_string(distance));
                grid->SetColWidths(1, 50);
                grid->SetRowHeights(1, 20);
                auto at = [&](int along) { return line.column ? Point(along, 10) : Point(10, along); };
                const TPoint down = at(line.at + offset), up = at(line.at + offset + distance);
                vclMouseDown(grid, mbLeft, down.x, down.y);
                // With no move, the press and release form a plain click, which must leave the
                // size alone.
                if (distance != 0) vclMouseMove(grid, up.x, up.y, ssLeft);
                vclMouseUp(grid, mbLeft, up.x, up.y);
                EXPECT_EQ(line.column ? grid->ColWidths(1) : grid->RowHeights(1), (line.column ? 50 : 20) + distance);
            }
        }
    }
}

// Dragging a fixed cell moves its whole column or row: the cells, the width and the current cell
// go with it, and one event reports the old and new index.
TEST_F(GridsTest, DraggingAFixedCellMovesItsColumnOrRowWithTheCellsAndTheCurrentCell) {
    form->Show();
    Application->ProcessMessages();
    grid->SetOptions(grid->Options() | goColMoving | goRowMoving);
    std::vector<String> moves;
    grid->OnColumnMoved = [&](TObject*, int from, int to) { moves.push_back("col " + std::to_string(from) + ">" + std::to_string(to)); };
    grid->OnRowMoved = [&](TObject*, int from, int to) { moves.push_back("row " + std::to_string(from) + ">" + std::to_string(to)); };
    for (int c = 1; c <= 3; ++c) grid->SetCells(c, 2, String(1, static_cast<char>('a' + c - 1)));
    for (int r = 1; r <= 3; ++r) grid->SetCells(0, r, "r" + std::to_string(r));
    // Column 1 is 40 wide from 51, its line at 91; column 2 runs from 92 with its line at 142, and
    // column 3 starts at 143.
    grid->SetColWidths(1, 40);  // columns 1 to 3 start at 51, 92 and 143
    grid->SetCol(1);
    grid->SetRow(2);

    // Column 1 is dropped onto column 3 at x 170, so a b c becomes b c a, and the current column 1
    // becomes 3.
    vclMouseDown(grid, mbLeft, 60, 10);
    vclMouseMove(grid, 170, 10, ssLeft);
    vclMouseUp(grid, mbLeft, 170, 10);
    EXPECT_EQ(grid->Rows(2)->Strings(1) + grid->Rows(2)->Strings(2) + grid->Rows(2)->Strings(3), "bca");
    EXPECT_EQ(grid->ColWidths(3), 40);
    EXPECT_EQ(grid->Col(), 3) << "the current cell goes with its column";

    // Row 1 at y 30 is dropped onto row 3 at y 72; r1 r2 r3 becomes r2 r3 r1, and the current row
    // 2 moves up to 1.
    vclMouseDown(grid, mbLeft, 10, 30);  // row 1 onto row 3
    vclMouseMove(grid, 10, 25 + 21 * 2 + 5, ssLeft);
    vclMouseUp(grid, mbLeft, 10, 25 + 21 * 2 + 5);
    EXPECT_EQ(grid->Cells(0, 1) + grid->Cells(0, 2) + grid->Cells(0, 3), "r2r3r1");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(moves, (std::vector<String>{"col 1>3", "row 1>3"}));

    // Dropped where it was picked up, no move event is added.
    vclMouseDown(grid, mbLeft, 10, 30);  // dropped where it was: nothing moves
    vclMouseUp(grid, mbLeft, 10, 30);
    EXPECT_EQ(moves.size(), 2u);
}

TEST_F(GridsTest, TheEditorOpensOnF2EnterOrACharacterAndStoresOnEnterOrLeaving) {
    auto* other = new TLogGrid(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 250, 100, 40);
    // Without goEditing none of the keys below opens the editor, as the last part checks.
    grid->SetOptions(grid->Options() | goEditing);
    grid->SetCells(1, 1, "old");
    std::vector<String> stored;
    grid->OnSetEditText = [&](TObject*, int c, int r, const String& value) {
        stored.push_back(std::to_string(c) + "," + std::to_string(r) + " " + value);
    };
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();

    // F2 opens the editor over the current cell with its text, focused and with the cell's bounds.
    Key(VK_F2);
    ASSERT_TRUE(grid->EditorMode());
    TInplaceEdit* editor = grid->InplaceEditor();
    EXPECT_EQ(editor->Text(), "old");
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(editor->BoundsRect(), grid->CellRect(1, 1));
    vclTypeText(editor, "new");  // over the whole text, selected
    // Enter stores the text, hides the editor and gives the focus back to the grid; each store
    // calls OnSetEditText.
    vclKey(editor, VK_RETURN, 0, U'\r');
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(editor->Visible());
    EXPECT_EQ(grid->Cells(1, 1), "new");
    EXPECT_TRUE(grid->Focused());

    // Enter on the grid also opens the editor.
    vclKey(grid, VK_RETURN, 0, U'\r');
    ASSERT_TRUE(grid->EditorMode());
    vclTypeText(editor, "zzz");
    vclKey(editor, VK_ESCAPE, 0, 27);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 1), "new") << "Esc drops the text";

    // A typed character opens the editor with just that character as its text.
    vclTypeText(grid, "q");
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_EQ(editor->Text(), "q");
    vclTypeText(editor, "r");
    // An arrow key in the editor stores the text and is then handled by the grid, moving to row 2.
    vclKey(editor, VK_DOWN);
    EXPECT_EQ(grid->Cells(1, 1), "qr");
    EXPECT_EQ(grid->Row(), 2) << "the key goes on to the grid";

    Key(VK_F2);
    vclTypeText(editor, "left");
    // Moving the focus away also stores the text and closes the editor.
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 2), "left");
    EXPECT_EQ(stored, (std::vector<String>{"1,1 new", "1,1 qr", "1,2 left"}));

    grid->SetFocus();
    grid->SetOptions(grid->Options() & ~goEditing);
    Key(VK_F2);
    vclTypeText(grid, "x");
    EXPECT_FALSE(grid->EditorMode());
}

// The press at 60,72 anchors cell 1,3; with the mouse below the client area the grid keeps
// scrolling and extending the selection by itself, so the test waits up to 5000 ms for row 8.
TEST_F(GridsTest, ASelectionDraggedPastTheBottomScrollsOnUntilTheMouseComesBack) {
    form->Show();
    Application->ProcessMessages();
    vclMouseDown(grid, mbLeft, 60, 25 + 21 * 2 + 5);  // cell 1,3
    vclMouseMove(grid, 60, kClientHeight + 10, ssLeft);
    EXPECT_TRUE(vclWaitFor([&] { return grid->Selection().Bottom >= 8; }, 5000));
    EXPECT_EQ(grid->Selection().Top, 3);
    EXPECT_GE(grid->TopRow(), 4) << "the selection's end stays on view";
    const int top = grid->TopRow();
    // y 30 is in the top scrolled row on view, so the selection's end becomes that row.
    vclMouseMove(grid, 60, 25 + 5, ssLeft);
    const int bottom = grid->Selection().Bottom;
    // Events run for 200 ms to show that the scrolling has stopped and the selection does not
    // grow.
    vclProcessEvents(200);
    EXPECT_EQ(grid->Selection().Bottom, bottom) << "inside the cells the scrolling stops";
    EXPECT_EQ(bottom, top);
    // The release ends the drag so no scrolling continues past the test.
    vclMouseUp(grid, mbLeft, 60, 25 + 5);
}
