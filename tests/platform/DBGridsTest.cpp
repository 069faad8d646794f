/*
 * Tests a data-aware grid bound through a data source to an in-memory data set of 40 records. The
 * tests cover the layout of default and program-made columns, moving by keys, wheel, clicks and
 * the scroll bar, and drawing. SetUp builds the form, data set, source and grid in that order. It
 * then sizes the grid from its own row heights, so the grid's row count and the link's buffer
 * count follow from the height. Most tests check that the grid's Row stays in step with the data
 * set's RecNo inside the window of records on view.
 */
#include "vcl/DBGrids.h"

#include "support/Harness.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <memory>

namespace {

// Re-exports the protected DataLink and the inherited constructors so tests can read the link's
// buffer count and active record.
class ProbeGrid : public TDBGrid {
public:
    using TDBGrid::DataLink;
    using TDBGrid::TDBGrid;
};

// A grid over 40 records (Id, Name, Amount) sized for exactly five data rows below its title.
class DBGridsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 500, 300);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(9);
        data = new TDataSet(form.get());
        data->FieldDefs()->Add("Id", ftInteger);
        data->FieldDefs()->Add("Name", ftString, 20);
        data->FieldDefs()->Add("Amount", ftFloat);
        data->Open();
        for (int i = 1; i <= 40; ++i) data->AppendRecord({i, "Name " + std::to_string(i), i * 0.5});
        // Appending leaves the cursor on record 40; rewinding makes the grid start on record 1,
        // which the layout and key tests expect.
        data->First();
        source = new TDataSource(form.get());
        source->SetDataSet(data);
        grid = new ProbeGrid(form.get());
        grid->SetParent(form.get());
        grid->SetDataSource(source);
        // Row heights are read only after the data source is set, so the title row already has its
        // laid-out height; one pixel is added to each row and four to the total, and with these
        // numbers the grid holds exactly the title and five record rows.
        const int row = grid->DefaultRowHeight() + 1, title = grid->RowHeights(0) + 1;
        grid->SetBounds(10, 10, 460, 4 + title + 5 * row);
        // Creating the window here lets GetScrollInfo and CellRect work before the form is ever
        // shown.
        grid->HandleNeeded();
    }

    int RecNo() { return data->RecNo(); }

    SCROLLINFO Bar() {
        SCROLLINFO info;
        // SIF_ALL asks for range, page and position together; a failed call is reported as a test
        // failure instead of ending the test.
        info.fMask = SIF_ALL;
        EXPECT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, &info));
        return info;
    }

    // The client rectangle of a grid cell.
    TRect Cell(int col, int row) { return grid->CellRect(col, row); }

    // Messages are processed both before and after SetFocus so the form is really shown and the
    // focus has landed before the test goes on.
    void ShowFocused() {
        form->Show();
        Application->ProcessMessages();
        grid->SetFocus();
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> form;
    TDataSet* data = nullptr;
    TDataSource* source = nullptr;
    ProbeGrid* grid = nullptr;
};

}  // namespace

// ---- Layout --------------------------------------------------------------------------------------

TEST_F(DBGridsTest, DefaultColumnsShowTheFieldsBelowTitlesBesideTheIndicator) {
    ASSERT_EQ(grid->Columns()->Count(), 3);
    // One fixed indicator column plus one column per field.
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->ColWidths(0), 11);
    EXPECT_EQ(grid->RowCount(), 6);  // title and five records
    EXPECT_EQ(grid->DataLink()->BufferCount(), 5);
    TColumn* amount = grid->Columns()->Items(2);
    EXPECT_EQ(amount->Field(), data->FieldByName("Amount"));
    EXPECT_EQ(amount->Title()->Caption(), "Amount");
    EXPECT_EQ(amount->Alignment(), taRightJustify);
    EXPECT_EQ(amount->Color(), grid->Color());
    EXPECT_GE(grid->ColWidths(2), 20 * grid->Canvas()->TextWidth("0"));  // Name: 20 characters
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);

    data->Close();  // no fields, no default columns, one empty row
    EXPECT_EQ(grid->Columns()->Count(), 0);
    EXPECT_EQ(grid->RowCount(), 2);
    // Dropping dgTitles and dgIndicator removes the fixed row and column; reopening then gives the
    // freed title height to a sixth record row.
    grid->SetOptions(dgColLines | dgRowLines);  // neither titles nor indicator
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->FixedCols(), 0);
    data->Open();
    EXPECT_EQ(grid->RowCount(), 6);  // the title's room holds one more record
    EXPECT_EQ(grid->DataLink()->BufferCount(), 6);
}

TEST_F(DBGridsTest, ColumnsOfTheProgramsOwnStayAndFindTheirFieldsAgain) {
    // Between BeginLayout and EndLayout, column changes are only collected, so ColCount keeps the
    // default layout's 4 until EndLayout.
    grid->BeginLayout();
    TColumn* name = grid->Columns()->Add();
    name->SetFieldName("Name");
    name->SetWidth(90);
    name->Title()->SetCaption("Имя");
    TColumn* missing = grid->Columns()->Add();
    missing->SetFieldName("Town");
    EXPECT_EQ(grid->ColCount(), 4);  // not laid out yet
    grid->EndLayout();
    ASSERT_EQ(grid->Columns()->Count(), 2);  // the default columns made way
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->ColWidths(1), 90);
    EXPECT_EQ(name->Field(), data->FieldByName("Name"));
    // A column naming a field the data set does not have is kept, with a null Field.
    EXPECT_EQ(missing->Field(), nullptr);
    // Unlike default columns, which vanish on Close, program-made columns stay and only lose their
    // field pointers.
    data->Close();
    EXPECT_EQ(grid->Columns()->Count(), 2);
    EXPECT_EQ(name->Field(), nullptr);
    EXPECT_EQ(name->Title()->Caption(), "Имя");
}

// ---- Moving through the records -------------------------------------------------------------------

TEST_F(DBGridsTest, KeysMoveTheDataSetAndTheRowFollowsItsWindow) {
    // Each step starts where the one before left off, so the order matters: after page down,
    // records 3..7 are on view with 7 at row 5, and ctrl up then goes to record 3 at row 1; page
    // up from record 40 at row 5 moves five records to 35, now at the top row.
    const struct {
        const char* name;
        int vk;
        TShiftState shift;
        int recNo, row, col;
    } steps[] = {
        {"down", VK_DOWN, 0, 2, 2, 1},
        {"page down: five records", VK_NEXT, 0, 7, 5, 1},
        {"ctrl up: the window's first", VK_UP, ssCtrl, 3, 1, 1},
        {"ctrl down: the window's last", VK_DOWN, ssCtrl, 7, 5, 1},
        {"right", VK_RIGHT, 0, 7, 5, 2},
        {"end: the last column", VK_END, 0, 7, 5, 3},
        {"right at the last column", VK_RIGHT, 0, 7, 5, 3},
        {"ctrl end: the last record", VK_END, ssCtrl, 40, 5, 3},
        {"down at the end", VK_DOWN, 0, 40, 5, 3},
        {"page up", VK_PRIOR, 0, 35, 1, 3},
        {"home: the first column", VK_HOME, 0, 35, 1, 1},
        {"ctrl home: the first record", VK_HOME, ssCtrl, 1, 1, 1},
        {"up at the start", VK_UP, 0, 1, 1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        vclKey(grid, s.vk, s.shift);
        EXPECT_EQ(RecNo(), s.recNo);
        EXPECT_EQ(grid->Row(), s.row);
        EXPECT_EQ(grid->Col(), s.col);
    }
}

TEST_F(DBGridsTest, ArrowsStayInTheGridBesideOtherControls) {
    // A second focusable control on the form checks that VK_DOWN moves the record rather than
    // passing focus on.
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 250, 100, 21);
    ShowFocused();
    vclKey(grid, VK_DOWN);
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(RecNo(), 2);
}

TEST_F(DBGridsTest, TheWheelMovesOneRecordAndIsUnhandledAtTheEnd) {
    auto turn = [&](int delta) {
        // Casting through WORD keeps a negative delta in 16 bits, so shifting it into the high
        // word of wParam cannot spill sign bits; -120 moves one record down.
        return grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, 0);
    };
    EXPECT_EQ(turn(-120), 1);
    EXPECT_EQ(RecNo(), 2);
    EXPECT_EQ(turn(120), 1);
    EXPECT_EQ(turn(120), 0);  // at the first record nothing moves
    data->Last();
    EXPECT_EQ(turn(-120), 0);
    bool asked = false;
    // With a handler that sets handled, the message counts as handled even though the last record
    // cannot move further.
    grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) { asked = handled = true; };
    EXPECT_EQ(turn(-120), 1);
    EXPECT_TRUE(asked);
}

TEST_F(DBGridsTest, ThePressedRowBecomesTheCurrentRecord) {
    data->SetRecNo(10);  // centred: records 8 to 12 on view
    ASSERT_EQ(grid->Row(), 3);
    // Column 2 is Name and row 5 is the window's last row, which holds record 12.
    const TRect cell = Cell(2, 5);
    vclClick(grid, cell.left + 3, cell.top + 3);
    EXPECT_EQ(RecNo(), 12);
    EXPECT_EQ(grid->Row(), 5);
    EXPECT_EQ(grid->Col(), 2);
    const TRect title = Cell(3, 0);
    vclClick(grid, title.left + 3, title.top + 3);  // a title moves nothing
    EXPECT_EQ(RecNo(), 12);
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(DBGridsTest, TheScrollBarStandsForTheRecords) {
    EXPECT_TRUE(winScrollBarShown(grid->Handle(), SB_VERT));
    SCROLLINFO info = Bar();
    // The range 1..44 with a page of 5 is 40 + 5 - 1, so the highest thumb position, 44 - 5 + 1 =
    // 40, stands for the last record.
    EXPECT_EQ(info.nMin, 1);
    EXPECT_EQ(static_cast<int>(info.nPage), 5);
    EXPECT_EQ(info.nMax, 44);
    EXPECT_EQ(info.nPos, 1);

    // From window 1..5 the line down goes to record 6, shifting the window to 2..6, so the line up
    // that follows reaches record 1.
    grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);  // the record below the window
    EXPECT_EQ(RecNo(), 6);
    EXPECT_EQ(Bar().nPos, 6);
    grid->Perform(WM_VSCROLL, SB_LINEUP, 0);  // the record above it
    EXPECT_EQ(RecNo(), 1);
    grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(RecNo(), 6);
    grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(RecNo(), 40);
    grid->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(RecNo(), 1);

    // Dragging the thumb to the middle of the track.
    const int barX = grid->Width() - 2 - 8;
    vclWindowMouseDown(grid, mbLeft, barX, 2 + 16 + 2);
    vclWindowMouseMove(grid, barX, grid->Height() / 2 + 2);
    vclWindowMouseUp(grid, mbLeft, barX, grid->Height() / 2 + 2);
    // Only a range is checked, since the record reached depends on the track's length; after the
    // drag, the thumb must sit at the new record.
    EXPECT_GT(RecNo(), 10);
    EXPECT_LT(RecNo(), 30);
    EXPECT_EQ(Bar().nPos, RecNo());

}

TEST_F(DBGridsTest, OneRecordOrNoneShowsNoScrollBar) {
    TDataSet single(nullptr);
    single.FieldDefs()->Add("Id", ftInteger);
    single.Open();
    source->SetDataSet(&single);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
    // A single record still shows no bar; the bar appears only from two records on.
    single.AppendRecord({1});
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
    single.AppendRecord({2});
    EXPECT_TRUE(winScrollBarShown(grid->Handle(), SB_VERT));
    source->SetDataSet(nullptr);
    EXPECT_FALSE(winScrollBarShown(grid->Handle(), SB_VERT));
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST_F(DBGridsTest, EachCellIsDrawnWithItsOwnRecordAndTheCurrentOneIsRestored) {
    data->SetRecNo(10);
    std::vector<String> drawn;
    // The handler reads the field, so each call sees its own row's record; only the Id column is
    // recorded, and the nth call must come with row n's rectangle, which means rows are drawn top
    // to bottom.
    grid->OnDrawColumnCell = [&](TObject*, const TRect& rect, int dataCol, TColumn* column, TGridDrawState state) {
        if (dataCol != 0) return;
        drawn.push_back(column->Field()->AsString() + ((state & gdSelected) ? "*" : ""));
        EXPECT_EQ(rect, Cell(1, static_cast<int>(drawn.size())));
    };
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    // SetRecNo(10) centres the record, so the window holds 8..12 with 10 selected.
    EXPECT_EQ(drawn, (std::vector<String>{"8", "9", "10*", "11", "12"}));
    EXPECT_EQ(data->FieldByName("Id")->AsInteger(), 10);
    // Painting moves the data set through the window, but afterwards the fields read record 10
    // again and the active record is its index, 2, in the window.
    EXPECT_EQ(grid->DataLink()->ActiveRecord(), 2);
}

TEST_F(DBGridsTest, DefaultDrawingWritesDisplayTextsByTheColumnsAlignment) {
    ShowFocused();
    TextRecorder recorder;
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    // Record 3's Amount is 3 * 0.5, shown with a comma as the decimal separator; it is drawn once,
    // in Cell(3, 3), and right-justified text ends at the cell's right edge.
    const auto amount = recorder.Drawn("1,5");
    ASSERT_EQ(amount.size(), 1u);
    const TRect cell = Cell(3, 3);
    EXPECT_EQ(amount[0].rect.right, cell.right);
    EXPECT_EQ(recorder.Drawn("Amount").size(), 1u);
    // The current cell on focus in the highlight colours.
    const TRect current = Cell(1, 1);
    // The current cell is at column 1, row 1; with focus it is filled with the highlight colour,
    // while another record's cell stays in the window colour.
    EXPECT_EQ(PixelAt(&bitmap, 2 + current.right - 3, 2 + current.top + 3), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelAt(&bitmap, 2 + cell.left + 3, 2 + cell.top + 1), ColorToRGB(clWindow));
}

TEST_F(DBGridsTest, AnOpenEmptyDataSetIsDrawnAClosedOneIsNot) {
    int calls = 0;
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn* column, TGridDrawState) {
        ++calls;
        EXPECT_TRUE(column->Field()->IsNull());
    };
    TDataSet empty(nullptr);
    empty.FieldDefs()->Add("Id", ftInteger);
    empty.Open();
    source->SetDataSet(&empty);
    // An open data set with no records still gets one data row below the title, and that row is
    // drawn once with a null field.
    EXPECT_EQ(grid->RowCount(), 2);
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(calls, 1);
    empty.Close();
    calls = 0;
    TColumn* column = grid->Columns()->Add();
    column->SetFieldName("Id");
    // Even a program-made column is not drawn once the data set is closed.
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(calls, 0);
}

TEST_F(DBGridsTest, AHandlerThatRaisesStillLeavesTheCurrentRecordActive) {
    // Record 3 is centred in window 1..5, so record 5 is drawn at the bottom row, where the
    // handler throws.
    data->SetRecNo(3);
    grid->OnDrawColumnCell = [&](TObject*, const TRect&, int, TColumn*, TGridDrawState) {
        if (data->FieldByName("Id")->AsInteger() == 5) throw EConvertError("bad");
    };
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);  // the exception is shown, as any from a handler
    ASSERT_EQ(Messages.size(), 1u);
    // The shown message is the exception's text with a full stop added.
    EXPECT_EQ(Messages[0].Text, "bad.");
    EXPECT_EQ(data->FieldByName("Id")->AsInteger(), 3);
}
