/*
 * Tests a TQXDataGrid on a shown form. The tests check that row IDs stay in step with the row
 * count whichever setter changes it, that cell contents come only from OnDrawCell, that a refusing
 * OnSelectCell keeps the current cell, and that scrolling fires OnTopLeftChanged. SetUp builds a
 * 400 x 300 form and a 300 x 120 grid that the form both owns and parents, with 50-pixel columns
 * and 20-pixel rows. Handlers write into the fixture's drawn and asked vectors rather than into
 * locals of the test body.
 */
#include "qxlib/QXDataGrid.h"

#include "support/Harness.h"
#include "win/Windows.h"

#include <memory>

namespace {

class QXDataGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        grid = new TQXDataGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 300, 120);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(20);
    }

    std::unique_ptr<TForm> form;
    TQXDataGrid* grid = nullptr;
    // What the handlers saw; the form may still paint after a test's body.
    std::vector<std::pair<TGridCoord, TRect>> drawn;
    std::vector<TGridCoord> asked;
};

TEST_F(QXDataGridTest, RowIDsFollowTheRowCountHoweverItIsSet) {
    for (int r = 0; r < 5; ++r) grid->SetRowID(r, 100 + r);
    EXPECT_EQ(grid->GetRowID(-1), 0);
    EXPECT_EQ(grid->GetRowID(grid->GetRowCount()), 0);
    // Writes at the row count and at -1 are dropped: after the growth below, rows 5 to 9 still
    // read 0.
    grid->SetRowID(5, 7);
    grid->SetRowID(-1, 7);
    // Growing keeps the first five IDs and gives each new row ID 0; shrinking to 3 then drops the
    // IDs of rows 3 and 4.
    grid->SetRowCount(10);
    EXPECT_EQ(grid->GetRowID(4), 104);
    for (int r = 5; r < 10; ++r) EXPECT_EQ(grid->GetRowID(r), 0) << r;
    grid->SetRowCount(3);
    EXPECT_EQ(grid->GetRowID(2), 102);
    EXPECT_EQ(grid->GetRowID(3), 0);
    // A row count of 0 and a negative column count are refused, leaving 3 rows and 5 columns.
    grid->SetRowCount(0);
    grid->SetColCount(-2);
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(grid->GetColCount(), 5);
    // A count set through the TCustomGrid base still resizes the ID list: the old IDs survive and
    // new row 5 takes one.
    static_cast<TCustomGrid*>(grid)->SetRowCount(6);
    EXPECT_EQ(grid->GetRowID(2), 102);
    grid->SetRowID(5, 55);
    EXPECT_EQ(grid->GetRowID(5), 55) << "rows added through the platform grid have IDs too";
    EXPECT_EQ(grid->Options() & goRangeSelect, 0u);
}

TEST_F(QXDataGridTest, OnlyTheHandlerDrawsCellContents) {
    form->Show();
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    const TRect cell = grid->CellRect(2, 1);
    // The bitmap holds the whole window, the client area inside its border.
    const int border = (grid->Width() - grid->ClientWidth()) / 2;
    // Sampled 5 pixels inside cell (2, 1) before any handler is set, so the default paint can be
    // shown to leave it not red.
    const TColor empty = PixelAt(&bitmap, border + cell.left + 5, border + cell.top + 5);
    grid->OnDrawCell = [&](TObject* sender, int col, int row, TRect rect, TGridDrawState) {
        EXPECT_EQ(sender, grid);
        drawn.push_back({TGridCoord{col, row}, rect});
        grid->Canvas()->Brush()->SetColor(clRed);
        grid->Canvas()->FillRect(rect);
    };
    vclPaintControl(grid, &bitmap);
    EXPECT_NE(empty, clRed);
    EXPECT_EQ(PixelAt(&bitmap, border + cell.left + 5, border + cell.top + 5), clRed);
    ASSERT_EQ(drawn.size(), 25u) << "every cell of the 5 x 5 grid";
    for (const auto& [coord, rect] : drawn) EXPECT_EQ(rect, grid->CellRect(coord.X, coord.Y));
}

TEST_F(QXDataGridTest, AHandlerThatRefusesTheMoveKeepsTheCurrentCell) {
    form->Show();
    Application->ProcessMessages();
    grid->SetFocus();
    Application->ProcessMessages();
    grid->OnSelectCell = [&](TObject*, int col, int row, bool& allow) {
        EXPECT_TRUE(allow);
        asked.push_back(TGridCoord{col, row});
        allow = false;
    };
    // Each of these keys, the click and the drag asks the handler, and every answer is no, so at
    // least six requests arrive and the current cell stays at (1, 1).
    for (int key : {VK_RIGHT, VK_DOWN, VK_END, VK_NEXT}) vclKey(grid, key);
    const TRect target = grid->CellRect(3, 3);
    vclClick(grid, target.left + 3, target.top + 3);
    vclMouseDown(grid, mbLeft, target.left + 3, target.top + 3);
    vclMouseMove(grid, target.left + 60, target.top + 3, ssLeft);
    vclMouseUp(grid, mbLeft, target.left + 60, target.top + 3);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_GE(asked.size(), 6u);
    // With the handler gone, the same Right key moves from column 1 to column 2.
    grid->OnSelectCell = nullptr;
    vclKey(grid, VK_RIGHT);
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(QXDataGridTest, TopLeftChangesAreTold) {
    // 30 rows of 20 pixels overflow the 120-pixel grid, so row 10 can become the top row.
    grid->SetRowCount(30);
    int told = 0;
    grid->OnTopLeftChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, grid);
        ++told;
    };
    grid->SetTopRow(10);
    // One SetTopRow call gives exactly one notification.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(grid->TopRow(), 10);
}

}  // namespace
