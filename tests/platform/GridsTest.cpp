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
    std::vector<String> Log;

protected:
    void Click() override {
        Log.push_back("click " + std::to_string(Col()) + "," + std::to_string(Row()));
        TStringGrid::Click();
    }
    bool SelectCell(int aCol, int aRow) override {
        Log.push_back("select " + std::to_string(aCol) + "," + std::to_string(aRow));
        return TStringGrid::SelectCell(aCol, aRow);
    }
    void TopLeftChanged() override {
        Log.push_back("topleft " + std::to_string(LeftCol()) + "," + std::to_string(TopRow()));
        TStringGrid::TopLeftChanged();
    }
};

// The fixture's grid: a header row of 24 and rows of 20, four columns of 50, lines of 1, inside a
// sunken edge of 2 with a vertical scroll bar of 16. Exactly five scrolled rows are wholly on view.
constexpr int kClientWidth = 4 * 51;
constexpr int kClientHeight = 25 + 5 * 21;

class GridsTest : public AppTest {
protected:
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
        grid->HandleNeeded();  // the grid's window exists, as on a form that was shown
        grid->Log.clear();
    }

    SCROLLINFO Bar(int bar) {
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(grid->Handle(), bar, &info));
        return info;
    }

    void Key(int vk, TShiftState shift = 0) { vclKey(grid, vk, shift); }

    std::unique_ptr<TForm> form;
    TLogGrid* grid = nullptr;
};

String Joined(const std::vector<String>& log) {
    String all;
    for (const auto& line : log) all += (all.empty() ? "" : "; ") + line;
    return all;
}

}  // namespace

TEST_F(GridsTest, CellsSitBesideTheirLinesAndOnlyTheScrolledOnesMove) {
    EXPECT_EQ(grid->ClientWidth(), kClientWidth);
    EXPECT_EQ(grid->ClientHeight(), kClientHeight);
    EXPECT_EQ(grid->VisibleRowCount(), 5);
    EXPECT_EQ(grid->VisibleColCount(), 3);
    EXPECT_EQ(grid->CellRect(0, 0), TRect(0, 0, 50, 24));
    EXPECT_EQ(grid->CellRect(2, 3), TRect(102, 25 + 2 * 21, 152, 25 + 2 * 21 + 20));

    grid->SetTopRow(10);
    EXPECT_EQ(grid->CellRect(2, 3), TRect(0, 0, 0, 0));
    EXPECT_EQ(grid->CellRect(2, 10), TRect(102, 25, 152, 45));
    EXPECT_EQ(grid->CellRect(0, 0), TRect(0, 0, 50, 24));  // the header stays
    // A row partly on view is cut at the client area.
    grid->SetRowHeights(14, 30);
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

TEST_F(GridsTest, CountsKeepTheFixedCellsTheCurrentCellAndTheTopRowInside) {
    grid->SetRow(15);
    EXPECT_EQ(grid->TopRow(), 11);
    grid->SetRowCount(1);
    EXPECT_EQ(grid->FixedRows(), 0);  // a count at or below the fixed rows lowers them
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->TopRow(), 0);
    grid->SetRowCount(0);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_THROW(grid->SetFixedRows(1), EInvalidGridOperation);
    EXPECT_THROW(grid->SetFixedCols(4), EInvalidGridOperation);
    EXPECT_THROW(grid->SetRow(1), EInvalidGridOperation);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowHeights(2), 20);  // new rows take the default height
    grid->SetDefaultRowHeight(18);
    EXPECT_EQ(grid->RowHeights(0), 18);  // and a new default applies to every row
    grid->SetRow(2);
    grid->SetFixedRows(2);  // new fixed rows: the view and the current cell start after them
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->TopRow(), 2);
    grid->SetFixedRows(0);
    EXPECT_EQ(grid->Row(), 0);
    EXPECT_EQ(grid->TopRow(), 0);
}

TEST_F(GridsTest, TopRowTakesAnyRowUpToTheLastAndTellsOfEachChange) {
    grid->SetTopRow(19);  // beyond the last full page: still taken
    grid->SetTopRow(25);
    grid->SetTopRow(0);   // fixed rows never scroll
    grid->SetTopRow(1);
    EXPECT_EQ(Joined(grid->Log), "topleft 1,19; topleft 1,1");
    EXPECT_EQ(grid->Row(), 1);  // scrolling leaves the current cell alone
}

TEST_F(GridsTest, ANewRowFromCodeIsSelectedFocusedAndScrolledIntoView) {
    grid->SetRow(8);
    EXPECT_EQ(Joined(grid->Log), "select 1,8; topleft 1,4; click 1,8");
    grid->OnSelectCell = [](TObject*, int, int aRow, bool& canSelect) { canSelect = aRow != 9; };
    grid->Log.clear();
    grid->SetRow(9);
    EXPECT_EQ(grid->Row(), 8);
    EXPECT_EQ(Joined(grid->Log), "select 1,9; click 1,8");  // the click comes also when refused
    grid->MoveColRow(2, 3, true, false);                    // no click, no scrolling
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->TopRow(), 4);
}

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

TEST_F(GridsTest, RowSelectGoesToTheFirstAndLastRowAndSelectsWholeRows) {
    grid->SetOptions(grid->Options() | goRowSelect);
    Key(VK_END);
    EXPECT_EQ(grid->Row(), 19);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 19, 3, 19}));
    Key(VK_HOME);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridsTest, ShiftExtendsTheSelectionOnlyWithRangeSelect) {
    Key(VK_DOWN, ssShift);
    Key(VK_RIGHT, ssShift);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 2, 2}));
    grid->SetOptions(grid->Options() & ~goRangeSelect);
    Key(VK_DOWN, ssShift);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 2, 3}));
}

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
    vclClick(grid, 10, 10);  // fixed cells are not selected
    EXPECT_TRUE(grid->Log.empty());
}

// While the press holds the mouse, moves over the frame are the cells' moves, not the scroll bar's.
TEST_F(GridsTest, APressCapturesTheMouseForTheCellsAlsoOverTheFrame) {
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
    grid->SetRowCount(6);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
    EXPECT_EQ(grid->ClientWidth(), kClientWidth + 16);
    EXPECT_EQ(sizeMessages, 1);
    grid->SetScrollBars(ssNone);
    grid->SetRowCount(20);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
}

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
    grid->Perform(WM_VSCROLL, SB_THUMBTRACK | (3u << 16), 0);
    EXPECT_EQ(grid->TopRow(), 4);
}

TEST_F(GridsTest, PressesOnTheScrollBarScrollThroughItsMessages) {
    const int barX = 2 + kClientWidth + 8;
    grid->Perform(WM_VSCROLL, SB_TOP, 0);
    // The down arrow at the bottom of the bar: one line at once.
    vclWindowMouseDown(grid, mbLeft, barX, 2 + kClientHeight - 5);
    EXPECT_EQ(grid->TopRow(), 2);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight - 5);
    EXPECT_EQ(grid->TopRow(), 2);
    // The track below the thumb: a page.
    vclWindowMouseDown(grid, mbLeft, barX, 2 + kClientHeight - 25);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight - 25);
    EXPECT_EQ(grid->TopRow(), 7);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(GridsTest, TheThumbReachesRowsBeyondWhatAScrollMessageCarries) {
    grid->SetRowCount(100000);
    const int barX = 2 + kClientWidth + 8;
    vclWindowMouseDown(grid, mbLeft, barX, 2 + 16 + 3);  // on the thumb at the top of the track
    vclWindowMouseMove(grid, barX, 2 + kClientHeight + 50);
    vclWindowMouseUp(grid, mbLeft, barX, 2 + kClientHeight + 50);
    EXPECT_EQ(grid->TopRow(), 99995);  // the last full page
}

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
    EXPECT_EQ(TRect(calls[0].rect), TRect(102, 46, 152, 66));  // clipped to the cell
    EXPECT_TRUE(calls[0].flags & ETO_CLIPPED);
    EXPECT_EQ(drawn, std::vector<String>{"cell 102,46"});
}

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
    grid->Rows(2)->SetStrings(0, "a");
    grid->SetCells(1, 2, "b");
    grid->SetObjects(1, 2, form.get());
    grid->SetRows(7, grid->Rows(2));
    EXPECT_EQ(grid->Cells(0, 7), "a");
    EXPECT_EQ(grid->Cells(1, 7), "b");
    EXPECT_EQ(grid->Objects(1, 7), form.get());
    EXPECT_EQ(grid->Rows(7)->Count(), 4);
    EXPECT_EQ(grid->Cols(1)->Count(), 20);
    EXPECT_EQ(grid->Cols(1)->Strings(7), "b");

    TStringList shorter;
    shorter.Add("x");
    grid->SetRows(7, &shorter);  // the cells beyond the list are emptied
    EXPECT_EQ(grid->Cells(0, 7), "x");
    EXPECT_EQ(grid->Cells(1, 7), "");
    EXPECT_EQ(grid->Objects(1, 7), nullptr);
    grid->Cols(0)->Clear();
    EXPECT_EQ(grid->Cells(0, 2), "");
    EXPECT_THROW(grid->Rows(1)->Insert(0, "x"), EInvalidGridOperation);
    EXPECT_THROW(grid->Rows(1)->Delete(0), EInvalidGridOperation);
}
