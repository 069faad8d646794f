/*
 * Tests TZJDBGrid and TZJLinesButton over an in-memory ADO query, then runs a typed suite of
 * shared events against both TQXDBGrid and TZJDBGrid. Build creates the form, an eight-person
 * query, a status bar, the grid and two buttons that find the grid by the name prefix "lb" and
 * take their column from Tag. Build can run again to start from scratch. The counters opened,
 * scrolled and clicks count AfterOpen, AfterScroll with controls enabled, and button OnClick, so
 * tests can tell reopens and searches apart. Tests drive typing, keys, the wheel, painting, hints
 * and sorting.
 */
#include "zjlib/ZJDBGrid.h"

#include "support/Harness.h"
#include "vcl/ADODB.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"
#include "zjlib/ZJLinesButton.h"

#include <memory>

namespace {

// A grid over eight people, ordered by Name or Born with two lines buttons, the search text in
// panel 1, the standard drawing. "Abby" is the first whose name starts with "ab", "Abel" the next.
class ZJDBGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Build();
    }

    void Build() {
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 520, 320);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(9);
        data = new TADOQuery(form.get());
        data->FieldDefs()->Add("Name", ftString, 30);
        data->FieldDefs()->Add("Born", ftDate);
        data->FieldDefs()->Add("Amount", ftFloat);
        // AfterOpen is counted from the start, but the count is zeroed after the first Open, so
        // only reopens caused by sorting count.
        data->AfterOpen = [this](TDataSet*) { ++opened; };
        data->Open();
        opened = 0;
        const char* names[] = {"Anna", "Boris", "Abby", "Vera", "xenia", "Ada", "Zoe", "Abel"};
        for (int i = 0; i < 8; ++i)
            data->AppendRecord({names[i], Variant::FromDateTime(EncodeDate(1990 + i, 3, 10 + i)), (i - 3) * 2.5});
        data->First();
        // Counted only once the controls are back: the grid's own call, not the search's moves.
        data->AfterScroll = [this](TDataSet* d) { scrolled += d->ControlsDisabled() ? 0 : 1; };
        source = new TDataSource(form.get());
        source->SetDataSet(data);
        bar = new TStatusBar(form.get());
        bar->SetParent(form.get());
        for (int i = 0; i < 3; ++i) bar->Panels()->Add()->SetText("panel " + std::to_string(i));
        grid = new TZJDBGrid(form.get());
        // The property setup is bracketed by BeginLoading and EndLoading, the way a streamed form
        // would load it.
        grid->BeginLoading();
        grid->SetParent(form.get());
        grid->SetBounds(10, 40, 480, 200);
        grid->SetDataSource(source);
        // There are two order columns, Name and Born, the first two columns of the grid.
        grid->SetOrderCols(2);
        grid->SetLinkedStatus(bar);
        grid->LinkedPanel = 1;
        grid->UseStandardDraw = true;
        grid->SetLinkedBtnPrefix("lb");
        grid->SetDefaultDrawing(false);
        grid->EndLoading();
        // The buttons are named lb0 and lb1 to match the prefix, and their Tag picks the column.
        // GroupIndex 1 lets only one of them be down at a time.
        for (int i = 0; i < 2; ++i) {
            auto* button = new TZJLinesButton(form.get());
            button->SetName("lb" + std::to_string(i));
            button->SetParent(form.get());
            button->SetBounds(10 + 100 * i, 5, 90, 30);
            button->SetTag(i);
            button->SetGroupIndex(1);
            button->LinkedGrid = grid;
            button->OnClick = [this](TObject*) { ++clicks; };
            buttons[i] = button;
        }
        form->Show();
        Application->ProcessMessages();
        grid->SetFocus();
        // Scrolls caused by showing and focusing the form are not counted.
        scrolled = 0;
    }

    String Name() { return data->FieldByName("Name")->AsString(); }
    String Panel() { return bar->Panels()->Items(1)->Text(); }
    void Type(const String& text) { vclTypeText(grid, text); }
    // The +1 skips the indicator column and the title row, so data cell (0,0) is CellRect(1,1).
    TRect Cell(int dataCol, int dataRow) { return grid->CellRect(dataCol + 1, dataRow + 1); }
    void Paint() { vclPaintControl(grid, &bitmap); }
    void Click(int index) { vclClick(buttons[index], 10, 10); }

    std::unique_ptr<TForm> form;
    TADOQuery* data = nullptr;
    TDataSource* source = nullptr;
    TStatusBar* bar = nullptr;
    TZJDBGrid* grid = nullptr;
    TZJLinesButton* buttons[2] = {};
    TBitmap bitmap;
    int opened = 0;
    int scrolled = 0;
    int clicks = 0;
};

}  // namespace

// ---- The grid ---------------------------------------------------------------------------------------

TEST_F(ZJDBGridTest, TypingSearchesAndEverySearchTellsAfterScroll) {
    Type("a");
    EXPECT_EQ(Name(), "Anna");  // already there: no move, still told
    EXPECT_EQ(scrolled, 1);
    Type("b");
    EXPECT_EQ(Name(), "Abby");
    EXPECT_EQ(Panel(), "ab");
    EXPECT_EQ(scrolled, 2);
    // During a search the active cursor colour is clHighlight.
    EXPECT_EQ(grid->ColorActiveCursor(), clHighlight);
}

// The grid's key handling clears Backspace as a key; its character still reaches the search.
TEST_F(ZJDBGridTest, BackspaceTakesTheLastTypedCharacterOffTheSearch) {
    Type("ab");
    // This sends Backspace as key code and as character 8, so the key handling and the search both
    // see it.
    vclKey(grid, VK_BACK, 0, 8);
    EXPECT_EQ(grid->SearchText(), "a");
    EXPECT_EQ(Panel(), "a");
    EXPECT_EQ(Name(), "Anna");
}

TEST_F(ZJDBGridTest, F3GoesToTheNextPrefixAndAMissStaysAndEndsTheSearch) {
    Type("ab");
    // From Abby, F3 goes on to Abel, the next name starting with "ab" in record order.
    vclKey(grid, VK_F3);
    EXPECT_EQ(Name(), "Abel");
    EXPECT_EQ(Panel(), "ab");
    // There is no further match, so the grid stays on Abel, the search and panel are cleared, and
    // the dataset's controls are enabled again.
    vclKey(grid, VK_F3);
    EXPECT_EQ(Name(), "Abel");
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(Panel(), "");
    EXPECT_FALSE(data->ControlsDisabled());
}

TEST_F(ZJDBGridTest, DisableSearchOnlyRaisesOnKeyPress) {
    // With search disabled, typed keys only reach OnKeyPress, and the record and search text stay
    // unchanged.
    grid->DisableSearch = true;
    String keys;
    grid->OnKeyPress = [&](TObject*, char32_t& key) { keys += static_cast<char>(key); };
    Type("ab");
    EXPECT_EQ(keys, "ab");
    EXPECT_EQ(Name(), "Anna");
    EXPECT_EQ(grid->SearchText(), "");
}

TEST_F(ZJDBGridTest, TheWheelAtTheEndStillAsksItsEventAndReportsNotHandled) {
    data->Last();
    int asked = 0;
    grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool&) { ++asked; };
    // The high word of wParam carries the wheel delta of -120, one notch down. At the last record
    // the message returns 0 while OnMouseWheelDown is still asked once.
    EXPECT_EQ(grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(-120)) << 16, 0), 0);
    EXPECT_EQ(asked, 1);
}

TEST_F(ZJDBGridTest, HideZeroHidesNegativeFloatsAndTextsKeepTheirInsets) {
    grid->HideZero = true;
    grid->Columns()->Items(0)->SetAlignment(taRightJustify);
    grid->Columns()->Items(1)->SetAlignment(taCenter);
    // The first row's Amount becomes -3.5 and must not be drawn, while "5", Ada's (5-3)*2.5, is
    // drawn once.
    data->Edit();
    data->FieldByName("Amount")->SetAsFloat(-3.5);
    data->Post();
    data->Next();
    TextRecorder recorder;
    Paint();
    EXPECT_TRUE(recorder.Drawn("-3,5").empty());
    EXPECT_EQ(recorder.Drawn("5").size(), 1u);  // 5 is shown
    const auto name = recorder.Drawn("Anna");
    ASSERT_EQ(name.size(), 1u);
    // Right-justified text ends 4 pixels inside the cell's right edge, while the centred date
    // spans the whole cell.
    EXPECT_EQ(name[0].rect.right, Cell(0, 0).right - 4);
    const auto born = recorder.Drawn("10.03.1990");
    ASSERT_EQ(born.size(), 1u);
    EXPECT_EQ(born[0].rect.left, Cell(1, 0).left);
    EXPECT_EQ(born[0].rect.right, Cell(1, 0).right);
    EXPECT_TRUE(born[0].flags & DT_CENTER);
}

TEST_F(ZJDBGridTest, CellHintsAreLightOnTheCurrentRowAndTheApplicationsColourElsewhere) {
    grid->CellHints = true;
    // At 20 pixels the names no longer fit, so pointing at a name cell shows a hint.
    grid->Columns()->Items(0)->SetWidth(20);
    Application->SetHintColor(0x123456);
    const TRect current = Cell(0, 0), other = Cell(0, 1);
    vclMouseMove(grid, current.left + 3, current.top + 3);
    ASSERT_TRUE(grid->HintVisible());
    // On the current row the hint uses a fixed colour, and on any other row it uses Application's
    // hint colour.
    EXPECT_EQ(grid->HintWindow()->Color(), TColor(0xFFFBF0));
    vclMouseMove(grid, other.left + 3, other.top + 3);
    ASSERT_TRUE(grid->HintVisible());
    EXPECT_EQ(grid->HintWindow()->Color(), TColor(0x123456));
    // The application hint colour is global, so it is set back for later tests.
    Application->SetHintColor(clInfoBk);
}

TEST_F(ZJDBGridTest, AWheelEnabledOfFalseSurvivesLoading) {
    auto* loaded = new TZJDBGrid(form.get());
    loaded->BeginLoading();
    // A value set while loading must survive EndLoading, and without a status bar LinkedPanel
    // stays at -1.
    loaded->WheelEnabled = false;
    loaded->EndLoading();
    EXPECT_FALSE(loaded->WheelEnabled);
    EXPECT_EQ(loaded->LinkedPanel, -1);  // no status bar
}

// ---- The order buttons -------------------------------------------------------------------------------

TEST_F(ZJDBGridTest, TheCurrentColumnsButtonOnlyRaisesOnClick) {
    // Button 0 is the current order column, so clicking it raises only OnClick, with no sort and
    // no reopen.
    Click(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(data->Sort(), "");
    EXPECT_EQ(opened, 0);
}

TEST_F(ZJDBGridTest, AButtonSortsTheQueryByItsColumnAndTellsAfterOpen) {
    // RecNo 2 is Boris, and he stays current across the reopen that sorts by Born, with one
    // AfterOpen.
    data->SetRecNo(2);
    Click(1);
    EXPECT_EQ(grid->CurrentOrderCol, 1);
    EXPECT_EQ(data->Sort(), "Born");
    EXPECT_EQ(Name(), "Boris");
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(buttons[1]->Down());
    // LinkedOrder, when set, is used as the sort text in place of the column's field name.
    buttons[0]->LinkedOrder = "Name DESC";
    Click(0);
    EXPECT_EQ(data->Sort(), "Name DESC");
    EXPECT_FALSE(buttons[1]->Down());
}

TEST_F(ZJDBGridTest, AFailedSortReopensAndAfterOpenRunsTwice) {
    // "Town" is not a field, so the sort fails. The query opens again with no sort, AfterOpen runs
    // twice and no message box is shown.
    buttons[1]->LinkedOrder = "Town";
    Click(1);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(data->Sort(), "");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ZJDBGridTest, SetOrderColorsSetsTheButtonDownInBlueAndTheOthersNavy) {
    grid->CurrentOrderCol = 1;
    // The button for CurrentOrderCol is set down in one colour and every other button gets
    // another. The order column is painted in ColorActiveOrder.
    grid->SetOrderColors();
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_EQ(buttons[1]->Font()->Color(), TColor(0xFF0000));
    EXPECT_EQ(buttons[0]->Font()->Color(), TColor(0x800000));
    EXPECT_EQ(grid->Columns()->Items(1)->Color(), grid->ColorActiveOrder());
}

TEST_F(ZJDBGridTest, GlyphCellsAndTheFixedColourFollowTheButtonsState) {
    TZJLinesButton* button = buttons[0];
    TBitmap glyph;  // two cells: red and blue, each with a white key pixel at the bottom left
    glyph.SetSize(8, 4);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(Rect(0, 0, 4, 4));
    glyph.Canvas()->Brush()->SetColor(clBlue);
    glyph.Canvas()->FillRect(Rect(4, 0, 8, 4));
    glyph.Canvas()->SetPixels(0, 3, clWhite);
    glyph.Canvas()->SetPixels(4, 3, clWhite);
    button->SetGlyph(&glyph);
    button->SetNumGlyphs(2);
    button->SetColor(clLime);
    const int gx = (90 - 4) / 2, gy = (30 - 4) / 2;  // centred without a caption
    TBitmap shot;
    auto paint = [&] { vclPaintControl(button, &shot); };
    paint();
    // In the normal state the first glyph cell, red, is drawn.
    EXPECT_EQ(PixelAt(&shot, gx + 1, gy + 1), clRed);
    EXPECT_EQ(PixelAt(&shot, gx, gy + 3), clLime);  // the key pixel lets the face through
    button->Perform(CM_MOUSEENTER, 0, 0);
    paint();
    EXPECT_EQ(PixelAt(&shot, gx + 1, gy + 1), clRed);  // hover is cell 1 with two cells
    button->SetEnabled(false);
    paint();
    // When disabled, the second cell, blue, is drawn.
    EXPECT_EQ(PixelAt(&shot, gx + 1, gy + 1), clBlue);
    button->SetEnabled(true);
    button->SetDown(true);
    paint();
    // Down and hovered, the face shows the button's Color, and after the mouse leaves it shows a
    // fixed colour.
    EXPECT_EQ(PixelAt(&shot, 5, 5), clLime);  // down, flat and hovered: its colour
    button->Perform(CM_MOUSELEAVE, 0, 0);
    paint();
    EXPECT_EQ(PixelAt(&shot, 5, 5), TColor(0xDADADA));
}

TEST_F(ZJDBGridTest, ATwoLineCaptionAlwaysShowsAsTwoLines) {
    TStringList lines;
    lines.SetText("First\nSecond");
    // A two-line string list is drawn in one centred DrawText call without DT_SINGLELINE.
    buttons[0]->SetCaption(&lines);
    TextRecorder recorder;
    vclPaintControl(buttons[0], &bitmap);
    const auto drawn = recorder.Drawn("First\nSecond");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FALSE(drawn[0].flags & DT_SINGLELINE);
    EXPECT_TRUE(drawn[0].flags & DT_CENTER);
}

// ---- The mended faults ----------------------------------------------------------------------------

// Each row failed before its mend: a message box from every repaint, a read past the columns.
TEST_F(ZJDBGridTest, MendedFaults) {
    // Each row runs on a freshly built grid, and the harness's collected message boxes must stay
    // empty.
    const struct {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"a Null number draws an empty cell",
         [this] {
             data->Edit();
             data->FieldByName("Amount")->Clear();
             data->Post();
             Paint();
         }},
        {"an order column past the last column neither searches nor colours",
         [this] {
             // Order column 7 lies past the three columns, so typing starts no search and
             // SetOrderColors must not read past the columns.
             grid->SetOrderCols(9);
             grid->CurrentOrderCol = 7;
             Type("a");
             EXPECT_EQ(grid->SearchText(), "");
             grid->SetOrderColors();
         }},
        {"a button Tag past the last column sorts nothing",
         [this] {
             buttons[1]->SetTag(7);
             Click(1);
             // Tag 7 still becomes CurrentOrderCol, but the query is left unsorted.
             EXPECT_EQ(grid->CurrentOrderCol, 7);
             EXPECT_EQ(data->Sort(), "");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Build();
        Messages.clear();
        row.run();
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Text);
    }
}

// ---- What both libraries' grids share --------------------------------------------------------------

namespace {

// A grid of either library over forty numbered records, too many for its height: the vertical scroll
// bar shows. Its shared events are logged.
template <class Grid>
class SharedDBGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        data = new TADOQuery(form.get());
        data->FieldDefs()->Add("Name", ftString, 30);
        data->Open();
        // Forty records are more than 200 pixels can show, so the vertical scroll bar appears.
        for (int i = 0; i < 40; ++i) data->AppendRecord({"record " + std::to_string(i)});
        data->First();
        auto* source = new TDataSource(form.get());
        source->SetDataSet(data);
        grid = new Grid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 300, 200);
        grid->SetDataSource(source);
        grid->OnMouseEnter = [this](TObject*) { Log.push_back("enter"); };
        grid->OnMouseLeave = [this](TObject*) { Log.push_back("leave"); };
        grid->OnNCMouseMove = [this](TObject*) { Log.push_back("ncmove"); };
        grid->OnVSMouseDown = [this](TObject*) { Log.push_back("vsdown"); };
        grid->OnVScroll = [this](TObject*, int code, int) { Log.push_back("vscroll " + std::to_string(code)); };
        grid->OnDblClick = [this](TObject*) { Log.push_back("dblclick"); };
        grid->OnExit = [this](TObject*) { Log.push_back("exit"); };
        form->Show();
        Application->ProcessMessages();
    }

    // A point of the vertical scroll bar's down arrow, in the grid's window coordinates.
    TPoint DownArrow() const { return Point(grid->Width() - 2 - 8, grid->Height() - 2 - 4); }

    std::unique_ptr<TForm> form;
    TADOQuery* data = nullptr;
    Grid* grid = nullptr;
    std::vector<String> Log;
};

using SharedGrids = ::testing::Types<TQXDBGrid, TZJDBGrid>;
// Every typed test below is run once for each grid type.
TYPED_TEST_SUITE(SharedDBGridTest, SharedGrids);

}  // namespace

TYPED_TEST(SharedDBGridTest, TheMouseAndTheNonClientAreaRaiseTheGridsEventsWhileItIsEnabled) {
    auto* grid = this->grid;
    ASSERT_TRUE(winScrollBarShown(grid->Handle(), SB_VERT));
    vclMouseEnter(grid);
    // Window-coordinate calls reach the non-client scroll bar. The move is logged as ncmove, the
    // press as vsdown then a line-down scroll, and the release as an end scroll.
    vclWindowMouseMove(grid, this->DownArrow().x, this->DownArrow().y);
    vclWindowMouseDown(grid, mbLeft, this->DownArrow().x, this->DownArrow().y);
    vclWindowMouseUp(grid, mbLeft, this->DownArrow().x, this->DownArrow().y);
    vclDoubleClick(grid, 40, 40);
    vclMouseLeave(grid);
    const std::vector<String> expected{"enter",
                                       "ncmove",
                                       "vsdown",
                                       "vscroll " + std::to_string(SB_LINEDOWN),
                                       "vscroll " + std::to_string(SB_ENDSCROLL),
                                       "dblclick",
                                       "leave"};
    EXPECT_EQ(this->Log, expected);

    this->Log.clear();
    // While the grid is disabled nothing is logged, not even for a WM_NCMOUSEMOVE sent straight to
    // the vertical scroll bar.
    grid->SetEnabled(false);
    vclMouseEnter(grid);
    grid->Perform(WM_NCMOUSEMOVE, HTVSCROLL, 0);
    vclMouseLeave(grid);
    EXPECT_TRUE(this->Log.empty());
}

TYPED_TEST(SharedDBGridTest, LeavingTheGridEndsTheSearchAndTellsOnExit) {
    auto* grid = this->grid;
    // With Name as the one order column, typing builds a search over the names.
    grid->SetOrderCols(1);
    grid->SetFocus();
    vclTypeText(grid, "record 3");
    EXPECT_EQ(grid->SearchText(), "record 3");
    // CM_EXIT clears the search text and raises OnExit once.
    grid->Perform(CM_EXIT);
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(this->Log, std::vector<String>{"exit"});
}
