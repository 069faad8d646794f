#include "qxlib/QXSGrid.h"

#include "qxlib/Nclr.h"
#include "support/Harness.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <memory>

namespace {

// A list grid as forms use it: no fixed cells, two columns of 100, rows of 20, DejaVu Sans 9.
class QXSGridTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 400, 300);
        form->SetColor(clYellow);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(9);
        grid = new TQXSGrid(form.get());
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 224, 200);
        grid->SetFixedCols(0);
        grid->SetFixedRows(0);
        grid->SetColCount(2);
        grid->SetDefaultColWidth(100);
        grid->SetDefaultRowHeight(20);
        grid->HandleNeeded();
    }

    // Rows with the texts in column 0 and the IDs 1, 2, 3 ...
    void Fill(const std::vector<String>& texts) {
        grid->SetRowCount(static_cast<int>(texts.size()));
        for (int r = 0; r < static_cast<int>(texts.size()); ++r) {
            grid->SetCells(0, r, texts[static_cast<std::size_t>(r)]);
            grid->SetRowID(r, r + 1);
        }
    }

    std::vector<String> Column(int col) {
        std::vector<String> texts;
        for (int r = 0; r < grid->RowCount(); ++r) texts.push_back(grid->Cells(col, r));
        return texts;
    }

    std::vector<String> Lines() {
        std::vector<String> lines;
        for (int i = 0; i < grid->Gsl()->Count(); ++i) lines.push_back(grid->Gsl()->Strings(i));
        return lines;
    }

    int Width(const String& text, TFontStyles style = TFontStyles()) {
        TCanvas* canvas = grid->Canvas();
        const TFontStyles old = canvas->Font()->Style();
        canvas->Font()->SetStyle(style);
        const int width = canvas->TextWidth(text);
        canvas->Font()->SetStyle(old);
        return width;
    }

    // Lays the text out in column 0 made just wide enough for `room` pixels of text.
    std::vector<String> Wrap(const String& text, int room, int row = 0) {
        grid->SetColWidths(0, room + 2 * grid->GapX());
        grid->FillGsl(row, 0, text);
        auto lines = Lines();
        grid->ClearGsl();
        return lines;
    }

    void ShowFocused() {
        form->Show();
        Application->ProcessMessages();
        grid->SetFocus();
        Application->ProcessMessages();
    }

    std::unique_ptr<TForm> form;
    TQXSGrid* grid = nullptr;
};

using Texts = std::vector<String>;

}  // namespace

// ---- Rows and records ----------------------------------------------------------------------------

TEST_F(QXSGridTest, MoveRowCarriesRecordsAndHeights) {
    const struct {
        int from, to, result;
        Texts order;
    } cases[] = {
        {0, 3, 2, {"B", "C", "A", "D"}},
        {3, 0, 0, {"D", "A", "B", "C"}},
        {1, 2, 1, {"A", "B", "C", "D"}},  // in front of the next row: where it is
        {0, 4, 3, {"B", "C", "D", "A"}},  // to the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Fill({"A", "B", "C", "D"});
        int marks[4];
        for (int r = 0; r < 4; ++r) {
            grid->SetRowTag(r, 10 + r);
            grid->SetRowRec(r, &marks[r]);
            grid->SetCellLX(1, r, r);
            grid->SetRowHeights(r, 20 + r);
            grid->SetObjects(1, r, grid);
        }
        EXPECT_EQ(grid->MoveRow(c.from, c.to), c.result);
        ASSERT_EQ(Column(0), c.order);
        for (int r = 0; r < 4; ++r) {
            const int was = c.order[static_cast<std::size_t>(r)][0] - 'A';
            EXPECT_EQ(grid->GetRowID(r), was + 1);
            EXPECT_EQ(grid->GetRowTag(r), 10 + was);
            EXPECT_EQ(grid->GetRowRec(r), &marks[was]);
            EXPECT_EQ(grid->GetCellLX(1, r), was);
            EXPECT_EQ(grid->RowHeights(r), 20 + was);
            EXPECT_EQ(grid->Objects(1, r), grid);
        }
    }
}

TEST_F(QXSGridTest, GrowingAfterAShrinkShowsEmptyRows) {
    Fill({"A", "B", "C"});
    grid->SetObjects(1, 2, grid);
    grid->SetRowCount(1);
    grid->SetRowCount(3);
    EXPECT_EQ(Column(0), (Texts{"A", "", ""}));
    EXPECT_EQ(grid->Objects(1, 2), nullptr);
    EXPECT_EQ(grid->GetRowID(2), 0);
    grid->AppendRows(2);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->GetCellLX(1, 4), 0);
}

TEST_F(QXSGridTest, CountsSetThroughThePlatformGridKeepTheRecordsInStep) {
    Fill({"A", "B", "C", "D", "E"});
    grid->SetCellLX(1, 0, 7);
    TStringGrid* platform = grid;
    platform->SetRowCount(3);
    grid->SetRowCount(5);
    EXPECT_EQ(Column(0), (Texts{"A", "B", "C", "", ""}));
    EXPECT_EQ(grid->GetRowID(3), 0) << "a row cut off comes back with a zero record";
    platform->SetRowCount(7);
    grid->SetRowID(6, 9);
    EXPECT_EQ(grid->GetRowID(6), 9) << "a row added by the platform grid has a record";
    EXPECT_EQ(grid->FindRowByID(9), 6);
    platform->SetColCount(1);
    platform->SetColCount(2);
    EXPECT_EQ(grid->GetCellLX(1, 0), 0) << "a column cut off comes back without its indents";
    grid->SetCellLX(1, 6, 4);
    EXPECT_EQ(grid->GetCellLX(1, 6), 4);
}

// The platform grid's own moves (a user dragging a fixed cell) take the records along.
class PlatformMovesGrid : public TQXSGrid {
public:
    using TQXSGrid::TQXSGrid;
    void PlatformMoveRow(int from, int to) { TStringGrid::MoveRow(from, to); }
    void PlatformMoveColumn(int from, int to) { TStringGrid::MoveColumn(from, to); }
};

TEST_F(QXSGridTest, RowsAndColumnsMovedByThePlatformGridKeepTheirRecords) {
    auto* moving = new PlatformMovesGrid(form.get());
    moving->SetParent(form.get());
    moving->SetFixedRows(0);
    moving->SetFixedCols(0);
    moving->SetRowCount(3);
    moving->SetColCount(2);
    for (int r = 0; r < 3; ++r) {
        moving->SetCells(0, r, String(1, static_cast<char>('A' + r)));
        moving->SetRowID(r, r + 1);
    }
    moving->SetCellLX(0, 0, 7);
    moving->PlatformMoveRow(0, 2);
    EXPECT_EQ(moving->Cells(0, 0) + moving->Cells(0, 1) + moving->Cells(0, 2), "BCA");
    EXPECT_EQ(moving->GetRowID(2), 1);
    EXPECT_EQ(moving->GetCellLX(0, 2), 7);
    moving->PlatformMoveColumn(0, 1);
    EXPECT_EQ(moving->Cells(1, 2), "A");
    EXPECT_EQ(moving->GetCellLX(1, 2), 7);
    EXPECT_EQ(moving->GetCellLX(0, 2), 0);
}

TEST_F(QXSGridTest, ClearAndRemoveRowsTellWhatTheyCleared) {
    std::vector<String> events;
    grid->OnClear = [&](TObject*) { events.push_back("clear"); };
    grid->OnAfterClear = [&](TObject*, int rows) { events.push_back("after " + std::to_string(rows)); };
    Fill({"1", "2", "3", "4", "5", "6", "7"});
    grid->Clear();
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->Cells(0, 0), "");
    EXPECT_EQ(grid->GetRowID(0), 0);
    grid->SetCells(0, 0, "kept");
    grid->Clear();  // already empty: the texts are not looked at
    EXPECT_EQ(grid->Cells(0, 0), "kept");
    Fill({"1", "2", "3"});
    grid->RemoveRows(0, 3);
    grid->RemoveRows(0, 5);  // more than there are
    EXPECT_EQ(events, (std::vector<String>{"clear", "after 7", "clear", "after 0", "clear", "after 3", "clear", "after 0"}));
    grid->RemoveRow();  // the last row is cleared, never removed
    EXPECT_EQ(grid->RowCount(), 1);
}

TEST_F(QXSGridTest, InsertingAndRemovingKeepTheSelectionOnItsRow) {
    Fill({"A", "B", "C", "D", "E"});
    grid->SetRow(3);
    grid->InsertRow();
    EXPECT_EQ(Column(0), (Texts{"A", "B", "C", "", "D", "E"}));
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->GetRowID(3), 0);
    grid->InsertRows(1, 2);
    EXPECT_EQ(Column(0), (Texts{"A", "", "", "B", "C", "", "D", "E"}));
    EXPECT_EQ(grid->Row(), 6);
    grid->RemoveRows(1, 2);
    grid->SetRow(1);
    grid->RemoveRow();
    EXPECT_EQ(Column(0), (Texts{"A", "C", "", "D", "E"}));
    EXPECT_EQ(grid->GetRowID(1), 3);
    grid->RemoveLastRow();
    EXPECT_EQ(Column(0), (Texts{"A", "C", "", "D"}));
}

TEST_F(QXSGridTest, ExchangeRowsSwapsTheRecordsButNotTheHeights) {
    Fill({"A", "B"});
    int mark = 0;
    grid->SetRowRec(1, &mark);
    grid->SetCellLX(0, 1, 7);
    grid->SetRowHeights(0, 33);
    grid->ExchangeRows(0, 1);
    EXPECT_EQ(Column(0), (Texts{"B", "A"}));
    EXPECT_EQ(grid->GetRowRec(0), &mark);
    EXPECT_EQ(grid->GetRowRec(1), nullptr);
    EXPECT_EQ(grid->GetCellLX(0, 0), 7);
    EXPECT_EQ(grid->GetRowID(0), 2);
    EXPECT_EQ(grid->RowHeights(0), 33);
    grid->ExchangeRows(0, 5);  // out of range: nothing
    EXPECT_EQ(Column(0), (Texts{"B", "A"}));
}

TEST_F(QXSGridTest, ColumnOperationsCarryTextsAndIndents) {
    Fill({"a0", "b0"});
    grid->SetCells(1, 0, "a1");
    grid->SetCellLX(1, 0, 5);
    grid->InsertCols(0, 1);
    EXPECT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->Cells(0, 0), "");
    EXPECT_EQ(grid->Cells(1, 0), "a0");
    EXPECT_EQ(grid->Cells(2, 0), "a1");
    EXPECT_EQ(grid->GetCellLX(2, 0), 5);
    grid->RemoveCols(0, 3);  // removing every column changes nothing
    EXPECT_EQ(grid->ColCount(), 3);
    grid->RemoveCols(1, 1);
    EXPECT_EQ(grid->Cells(1, 0), "a1");
    EXPECT_EQ(grid->GetCellLX(1, 0), 5);
    EXPECT_EQ(grid->ColCount(), 2);
    grid->AppendCol();
    EXPECT_EQ(grid->GetCellLX(2, 1), 0);
}

TEST_F(QXSGridTest, AccessorsIgnoreIndexesOutsideTheGrid) {
    Fill({"A", "B"});
    int mark = 0;
    grid->SetRowID(-1, 5);
    grid->SetRowID(2, 5);
    grid->SetCellLX(2, 0, 5);
    grid->SetRowRec(9, &mark);
    EXPECT_EQ(grid->GetRowID(-1), 0);
    EXPECT_EQ(grid->GetRowID(2), 0);
    EXPECT_EQ(grid->GetCellLX(2, 0), 0);
    EXPECT_EQ(grid->GetRowRec(9), nullptr);
    EXPECT_EQ(grid->GetTextOfCol(5), "");

    grid->SetRowID(1, 0);
    EXPECT_EQ(grid->FindRowByID(0), -1);
    EXPECT_EQ(grid->FindRowByTag(0), 0);
    EXPECT_TRUE(grid->LocateID(0));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_FALSE(grid->LocateID(42));
    EXPECT_EQ(grid->Row(), 1);

    // 42 and the tag 8 stand only in the fixed row; 42 is also the stored ID.
    grid->SetRowCount(3);
    grid->SetFixedRows(1);
    grid->SetRowID(0, 42);
    grid->SetRowTag(0, 8);
    grid->SetRowID(1, 5);
    grid->SetRow(2);
    grid->SetRowID(2, 42);
    grid->StoreCurrent();
    grid->SetRowID(2, 3);
    for (bool found : {grid->LocateID(42), grid->LocateTag(8), grid->LocateStored()}) EXPECT_FALSE(found);
    EXPECT_EQ(grid->Row(), 2) << "a match in the fixed row only changes nothing";
    grid->SetRowID(1, 42);
    EXPECT_TRUE(grid->LocateID(42));
    EXPECT_EQ(grid->Row(), 1) << "the first match below the fixed row";
    grid->SetFixedRows(0);

    grid->SetFlagValue(0, 33, true);  // bit 1: a bold row
    EXPECT_TRUE(grid->IsBold(0));
    grid->MarkAsTitle(0);
    EXPECT_TRUE(grid->IsTitle(0));
    grid->SetFlagsAsInt(true);
    EXPECT_FALSE(grid->IsTitle(0));
}

TEST_F(QXSGridTest, TheUpdateCounterNeverGoesBelowZeroAndStopsDrawing) {
    Fill({"A", "B"});
    int drawn = 0;
    grid->OnDrawCell = [&](TObject*, int, int, TRect, TGridDrawState) { ++drawn; };
    grid->BeginUpdate();
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(drawn, 0);
    grid->EndUpdate();
    grid->EndUpdate();
    EXPECT_EQ(grid->UpdateCount(), 0);
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(drawn, 4);
}

// ---- Word wrap and heights ---------------------------------------------------------------------

TEST_F(QXSGridTest, WrapsAtSpacesBreaksLongWordsAndDropsBlankLines) {
    Fill({""});
    const struct {
        const char* name;
        String text;
        int room;
        Texts lines;
    } cases[] = {
        {"carriage return and line feed", "abc\r\ndef", 90, {"abc", "def"}},
        {"the space that fits stays at the break", "one two three", Width("one two "), {"one two ", "three"}},
        {"a space that does not fit starts the next line", "one two three", Width("one two"), {"one two", " three"}},
        {"a word without a space is cut", "abcdefgh", Width("abcde"), {"abcde", "fgh"}},
        {"blank lines go", "a\n\nb\n   \nc  ", 90, {"a", "b", "c"}},
        {"a tab at a line's end becomes a space", "ab\t\ncd", 90, {"ab ", "cd"}},
        {"Cyrillic letters are characters, not bytes", "абвгдеж", Width("абв"), {"абв", "где", "ж"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Wrap(c.text, c.room), c.lines);
    }
}

TEST_F(QXSGridTest, EveryLineTakesACharacterEvenOneWiderThanTheColumn) {
    Fill({"", ""});
    const int w = Width("W");
    ASSERT_GT(Width("Ж"), w);
    EXPECT_EQ(Wrap("ЖЖЖ", w), (Texts{"Ж", "Ж", "Ж"}));
    EXPECT_EQ(Wrap("WЖ W", w), (Texts{"W", "Ж", "W"}));  // the lone space at a break is a blank line
    grid->MarkAsBold(1);
    const int bold = Width("W", fsBold);
    ASSERT_GT(Width("Щ", fsBold), bold);
    EXPECT_EQ(Wrap("ЩЩ", bold, 1), (Texts{"Щ", "Щ"}));
    EXPECT_EQ(Wrap("abc", w - 1), Texts{});  // narrower than "W": nothing is laid out
}

TEST_F(QXSGridTest, ATitleRowWrapsAtTheClientWidthInBold) {
    Fill({"", ""});
    grid->MarkAsTitle(0);
    const String text = "Title over both columns";
    grid->SetColWidths(0, 20);  // a title row does not care
    grid->FillGsl(0, 0, text);
    EXPECT_EQ(Lines(), Texts{text});
    grid->SetColWidths(0, Width("W") + 2 * grid->GapX() - 1);
    grid->FillGsl(1, 0, "other");
    EXPECT_EQ(Lines(), Texts{text});  // a cell narrower than "W" lays nothing out: the lines stay
}

TEST_F(QXSGridTest, RowHeightsFollowTheLineCounts) {
    grid->SetColCount(3);
    Fill({""});
    const int th = grid->Canvas()->TextHeight("x");
    grid->SetCells(0, 0, "one");
    grid->SetCells(1, 0, "a\nb\nc");
    grid->SetCellText(2, 0, "a\nb");
    EXPECT_EQ(grid->RowHeights(0), th * 3 + 4);
    EXPECT_EQ(grid->CalcCellHeight(0, 0), th + 4);
    grid->SetDefaultRowHeight(th * 3 + 10);
    EXPECT_EQ(grid->CalcRowHeight(0), th * 3 + 10);
    EXPECT_EQ(grid->CalcRowHeight(7), th * 3 + 10);
}

TEST_F(QXSGridTest, VisibleRowsGetTheirHeightsWhenTheyScrollIntoView) {
    std::vector<String> texts(40, "a\nb");
    Fill(texts);
    const int th = grid->Canvas()->TextHeight("x");
    grid->UpdateRowHeights(true);
    EXPECT_EQ(grid->RowHeights(0), 2 * th + 4);
    EXPECT_EQ(grid->RowHeights(39), 20);  // far below: not yet
    int topLeft = 0;
    grid->OnTopLeftChanged = [&](TObject*) { ++topLeft; };
    grid->MakeVisible(39);
    EXPECT_TRUE(grid->IsRowVisible(39));
    EXPECT_EQ(grid->RowHeights(39), 2 * th + 4);
    EXPECT_GT(topLeft, 1);  // a row at a time
    EXPECT_EQ(grid->UpdateCount(), 0);
}

TEST_F(QXSGridTest, ResizingLaysOutTheVisibleRowsAgainUnlessCellHintsAreOn) {
    Fill({"A title row that wraps once the grid is narrow", ""});
    grid->MarkAsTitle(0);
    grid->UpdateRowHeights(true);
    const int oneLine = grid->RowHeights(0);
    std::vector<String> events;
    grid->OnResize = [&](TObject*) { events.push_back("resize"); };
    grid->OnWidthChange = [&](TObject*) { events.push_back("width"); };
    grid->SetWidth(120);
    EXPECT_GT(grid->RowHeights(0), oneLine);
    EXPECT_EQ(events, (Texts{"resize", "width"}));
    grid->SetCellHints(true);
    const int narrow = grid->RowHeights(0);
    grid->SetWidth(400);
    EXPECT_EQ(grid->RowHeights(0), narrow);
}

TEST_F(QXSGridTest, AFontChangeLaysOutEveryRowAgain) {
    std::vector<String> texts(60, "a\nb");
    Fill(texts);
    const int lineHeight = grid->LineHeight();
    grid->Font()->SetSize(14);
    EXPECT_GT(grid->LineHeight(), lineHeight);
    EXPECT_EQ(grid->RowHeights(59), 2 * grid->Canvas()->TextHeight("a") + 4);  // far below the view too
}

TEST_F(QXSGridTest, DrawCellTextPlacesTheLinesInNinePositions) {
    Fill({"one\ntwo"});
    const int lh = grid->LineHeight();
    ASSERT_GT(lh, 0);
    const TRect cell(10, 100, 110, 140);
    const int wOne = Width("one"), wTwo = Width("two");
    const struct {
        TTOTextPosition position;
        int lineCount;
        int y0;
        int xOne, xTwo;
    } cases[] = {
        {ttoTopLeft, 0, 102, 12, 12},
        {ttoMiddleLeft, 0, 100 + (40 - 2 * lh) / 2, 12, 12},
        {ttoBottomRight, 0, 140 - 2 - 2 * lh, 110 - 2 - wOne, 110 - 2 - wTwo},
        {ttoTopRight, 0, 102, 110 - 2 - wOne, 110 - 2 - wTwo},
        {ttoMiddleCenter, 0, 100 + (40 - 2 * lh) / 2, 10 + (100 - wOne) / 2, 10 + (100 - wTwo) / 2},
        {ttoBottomCenter, 0, 140 - 2 - 2 * lh, 10 + (100 - wOne) / 2, 10 + (100 - wTwo) / 2},
        {ttoMiddleLeft, 3, 100 + (40 - 3 * lh) / 2, 12, 12},  // centred as if there were three
    };
    TBitmap bitmap;
    bitmap.SetSize(200, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        TextRecorder recorder;
        grid->Canvas()->SetHandle(bitmap.Canvas()->Handle());
        grid->DrawCellText(0, 0, cell, c.position, true, "", c.lineCount);
        grid->Canvas()->SetHandle(nullptr);
        const auto one = recorder.Drawn("one"), two = recorder.Drawn("two");
        ASSERT_EQ(one.size(), 1u);
        ASSERT_EQ(two.size(), 1u);
        EXPECT_EQ(one[0].rect.left, c.xOne);
        EXPECT_EQ(one[0].rect.top, c.y0);
        EXPECT_EQ(two[0].rect.left, c.xTwo);
        EXPECT_EQ(two[0].rect.top, c.y0 + lh);
        EXPECT_EQ(one[0].bkMode, TRANSPARENT);
        EXPECT_EQ(grid->Gsl()->Count(), 0);
    }
}

TEST_F(QXSGridTest, TwoPartCellsDrawTheirFirstPartBoldInItsOwnColour) {
    Fill({"Name\nAddress", "Name", "ab\nabc"});
    grid->SetDDBeforeEolBold(true);
    grid->SetDDBeforeEolColor(clNavy);
    grid->SetDDAfterEolColor(clGray);
    TBitmap bitmap;
    bitmap.SetSize(200, 200);
    auto draw = [&](int row, const String& line) {
        TextRecorder recorder;
        grid->Canvas()->SetHandle(bitmap.Canvas()->Handle());
        grid->Canvas()->Font()->SetColor(clRed);
        grid->DrawCellText2(row, 0, TRect(0, 0, 100, 60), ttoTopLeft, true);
        EXPECT_EQ(grid->Canvas()->Font()->Color(), clRed);  // the caller's font comes back
        EXPECT_FALSE(grid->Canvas()->Font()->Style().contains(fsBold));
        grid->Canvas()->SetHandle(nullptr);
        auto calls = recorder.Drawn(line);
        return calls.empty() ? GdiTextCall{} : calls[0];
    };
    GdiTextCall name = draw(0, "Name");
    GdiTextCall address = draw(0, "Address");
    EXPECT_TRUE(name.bold);
    EXPECT_EQ(name.textColor, static_cast<DWORD>(clNavy));
    EXPECT_FALSE(address.bold);
    EXPECT_EQ(address.textColor, static_cast<DWORD>(clGray));
    GdiTextCall alone = draw(1, "Name");
    EXPECT_FALSE(alone.bold);
    EXPECT_EQ(alone.textColor, static_cast<DWORD>(clNavy));
    grid->SetDDBeforeEolBoldAlways(true);
    EXPECT_TRUE(draw(1, "Name").bold);
    // "ab" is where the second part "abc" begins: both lines take the second part's style.
    GdiTextCall ab = draw(2, "ab");
    EXPECT_FALSE(ab.bold);
    EXPECT_EQ(ab.textColor, static_cast<DWORD>(clGray));
}

TEST_F(QXSGridTest, GetGColorLightensTallRows) {
    Fill({"", ""});
    grid->SetRowHeights(1, 40);
    const TColor color = 0x00804020;
    EXPECT_EQ(grid->GetGColor(0, color), color);
    EXPECT_EQ(grid->GetGColor(0, clBtnFace), clBtnFace);  // not even converted
    TQXHSLColor hsl{0x20, 0x40, 0x80};
    qxRGBToHSL(hsl);
    hsl.L += 0.04;
    qxHSLToRGB(hsl);
    EXPECT_EQ(grid->GetGColor(1, color), static_cast<TColor>(RGB(hsl.R, hsl.G, hsl.B)));
}

// ---- Type-ahead, find, mouse ---------------------------------------------------------------------

namespace {

class QXSGridSearchTest : public QXSGridTest {
protected:
    void SetUp() override {
        QXSGridTest::SetUp();
        Fill({"Иванов", "Петров", "Ивашко", "Сидоров"});
        grid->OnSearchStrChange = [this](TObject*) { Changes.push_back(grid->SearchStr()); };
        grid->OnAfterFindSearch = [this](TObject*, bool found) { Found.push_back(found); };
    }
    void Type(const String& text) { vclTypeText(grid, text); }

    std::vector<String> Changes;
    std::vector<bool> Found;
};

}  // namespace

TEST_F(QXSGridSearchTest, TypeAheadFindsRowsByTheirBeginningAndFallsBackToTheLastCharacter) {
    grid->SetRow(3);
    const struct {
        const char* typed;
        const char* search;
        int row;
    } steps[] = {{"и", "и", 0}, {"в", "ив", 0}, {"а", "ива", 0}, {"ш", "иваш", 2}, {"х", "х", 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.typed);
        Type(s.typed);
        EXPECT_EQ(grid->SearchStr(), s.search);
        EXPECT_EQ(grid->Row(), s.row);
    }
    // Each change is told, the fall-back too.
    EXPECT_EQ(Changes, (Texts{"и", "ив", "ива", "иваш", "ивашх", "х"}));
    vclKey(grid, VK_BACK, 0, U'\b');
    EXPECT_EQ(grid->SearchStr(), "");
    Changes.clear();
    WORD seen = 1;
    grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen = key; };
    vclKey(grid, VK_BACK, 0, U'\b');  // nothing left to take back
    EXPECT_TRUE(Changes.empty());
    EXPECT_EQ(seen, 0);
}

TEST_F(QXSGridSearchTest, SearchAsFindMatchesAnywhereAndRowsWithoutDataTakeNoTypeAhead) {
    grid->SetSearchAsFind(true);
    Type("тро");
    EXPECT_EQ(grid->Row(), 1);
    grid->ClearStrings();
    grid->SetRowID(grid->Row(), 0);
    std::vector<char32_t> passed;
    grid->OnKeyPress = [&](TObject*, char32_t& key) { passed.push_back(key); };
    Type("и");
    EXPECT_EQ(grid->SearchStr(), "");
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(passed, std::vector<char32_t>{U'и'});
}

TEST_F(QXSGridSearchTest, F3FindsTheNextRowAndAMissClearsTheTexts) {
    Type("ив");
    EXPECT_EQ(grid->Row(), 0);
    WORD seen = 1;
    grid->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { seen = key; };
    vclKey(grid, VK_F3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(seen, 0);
    vclKey(grid, VK_F3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(Found, (std::vector<bool>{true, false}));
    EXPECT_EQ(grid->SearchStr(), "");
    grid->FndStr = "ов";
    grid->SetRow(0);
    vclKey(grid, VK_F3);  // the find text anywhere in the cell, below the current row
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(QXSGridSearchTest, FindStringSearchesFromTheTopAndTitleRowsOnlyWhenAsked) {
    grid->FndStr = "РОВ";
    grid->SetRow(3);
    grid->FindString();
    EXPECT_EQ(grid->Row(), 1);
    grid->MarkAsTitle(1);
    grid->FindString();  // a found text stays: found again, past the title row
    EXPECT_EQ(grid->Row(), 3);
    grid->SetFindInTitle(true);
    grid->FndStr = "РОВ";
    grid->FindString();
    EXPECT_EQ(grid->Row(), 1);
    grid->SetRow(0);
    Type("п");  // type-ahead skips the title row
    EXPECT_EQ(grid->Row(), 0);
    grid->SetSearchInTitle(true);
    Type("е");
    EXPECT_EQ(grid->Row(), 1);
    grid->SetDisableFindSearch(true);
    grid->FndStr = "Сид";
    grid->FindString();
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(QXSGridSearchTest, APressSelectsTheRowClearsTheSearchAndTellsOfTheRowChange) {
    std::vector<String> events;
    grid->OnClick = [&](TObject*) { events.push_back("click " + std::to_string(grid->Row())); };
    grid->OnRowChange = [&](TObject*) { events.push_back("row " + std::to_string(grid->Row())); };
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("down"); };
    Type("п");
    events.clear();
    vclMouseDown(grid, mbLeft, 150, 2 * 21 + 5);
    vclMouseUp(grid, mbLeft, 150, 2 * 21 + 5);
    EXPECT_EQ(grid->SearchStr(), "");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 0);  // the column stays
    grid->SetRightClickSelect(false);
    vclMouseDown(grid, mbRight, 10, 5);
    vclMouseUp(grid, mbRight, 10, 5);
    EXPECT_EQ(grid->Row(), 2);
    grid->SetCol(1);  // another column of the row changed to: a row change again
    EXPECT_EQ(events, (Texts{"click 2", "row 2", "down", "down", "click 2", "row 2"}));
}

TEST_F(QXSGridSearchTest, ADoubleClickSelectsTheRowAndIsToldOnce) {
    std::vector<String> events;
    grid->OnDblClick = [&](TObject*) { events.push_back("double " + std::to_string(grid->Row())); };
    grid->OnClick = [&](TObject*) { events.push_back("click " + std::to_string(grid->Row())); };
    vclDoubleClick(grid, 20, 21 + 5);
    EXPECT_EQ(events, (Texts{"click 1", "double 1"}));
}

TEST_F(QXSGridSearchTest, TheWheelFirstBringsTheCurrentRowOnView) {
    grid->SetRowCount(30);
    grid->SetRow(0);
    grid->SetTopRow(10);
    vclWheel(grid, -120);
    EXPECT_EQ(grid->Row(), 10 + grid->VisibleRowCount());  // the last full row, then one down
    grid->SetTopRow(0);
    vclWheel(grid, 120);
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(QXSGridSearchTest, TheGridDragsItselfOnceTheMouseIsMoreThanFivePixelsAway) {
    grid->SetDragEnable(true);
    vclMouseDown(grid, mbLeft, 20, 5);
    vclMouseMove(grid, 25, 10, ssLeft);
    EXPECT_FALSE(grid->Dragging());
    vclMouseMove(grid, 26, 5, ssLeft);
    EXPECT_TRUE(grid->Dragging());
    vclMouseUp(grid, mbLeft, 26, 5);
    EXPECT_FALSE(grid->Dragging());
    grid->SetRowID(grid->Row(), 0);  // a row without data is not dragged
    vclMouseDown(grid, mbLeft, 20, 5);
    vclMouseMove(grid, 40, 5, ssLeft);
    EXPECT_FALSE(grid->Dragging());
    vclMouseUp(grid, mbLeft, 40, 5);
}

// ---- Cell hints ------------------------------------------------------------------------------------

TEST_F(QXSGridSearchTest, AHintShowsWhenTheTextIsOnePixelTooWide) {
    grid->SetCellHints(true);
    vclMouseEnter(grid);
    const int width = Width("Сидоров");
    grid->SetColWidths(0, width + grid->GapX());
    vclMouseMove(grid, 5, 3 * 21 + 5);
    EXPECT_FALSE(grid->HintVisible());
    grid->SetColWidths(0, width + grid->GapX() - 1);
    vclMouseMove(grid, 6, 3 * 21 + 5);
    EXPECT_TRUE(grid->HintVisible());
    EXPECT_EQ(grid->Hint(), "Сидоров");
    vclMouseLeave(grid);
    EXPECT_FALSE(grid->HintVisible());
}

TEST_F(QXSGridSearchTest, AHintUnderTheMouseLetsTheMouseStayOnTheGrid) {
    form->Show();
    Application->ProcessMessages();
    grid->SetCellHints(true);
    grid->SetColWidths(0, 20);
    vclMouseEnter(grid);
    vclMouseMove(grid, 6, 3 * 21 + 5);
    ASSERT_TRUE(grid->HintVisible());
    // The hint now lies under the mouse: the toolkit reports a leave, yet the mouse is on the grid.
    const TPoint over = grid->ClientToScreen(Point(6, 3 * 21 + 5));
    winSetFakeCursorPos(&over);
    vclMouseLeave(grid);
    winSetFakeCursorPos(nullptr);
    EXPECT_TRUE(grid->HintVisible());
    vclMouseLeave(grid);  // away from the grid
    EXPECT_FALSE(grid->HintVisible());
}

TEST_F(QXSGridSearchTest, AHintStaysOnTheScreenAndItsHandlerPaintsIt) {
    winSetFakeMonitors({{Rect(0, 0, 400, 320), Rect(0, 0, 400, 320), true}});
    form->SetBounds(200, 230, 400, 300);  // the cell's top is 15 pixels above the screen's bottom
    grid->SetCellHints(true);
    grid->SetCells(1, 3, "a text far too long for its cell near the corner of the screen");
    int painted = 0;
    grid->OnPaintCellHint = [&](TObject*) { ++painted; };
    vclMouseMove(grid, 150, 3 * 21 + 5);
    ASSERT_TRUE(grid->HintVisible());
    auto* hint = FindControl(FindWindowA("TQXCHintWindow", nullptr));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Left() + hint->Width(), 400);
    EXPECT_EQ(hint->Top() + hint->Height(), 320);
    EXPECT_EQ(hint->Caption(), "");  // the handler paints everything
    TBitmap bitmap;
    vclPaintControl(hint, &bitmap);
    EXPECT_EQ(painted, 1);
}

// ---- The frame and the marks of what is looked for --------------------------------------------

TEST_F(QXSGridTest, TheFrameShowsTheParentsColourOutsideTheBorderColourInsideAndTheShadow) {
    Fill({"A"});
    grid->SetBorderColor(0x00336699);
    TBitmap bitmap;
    vclPaintControl(grid, &bitmap);
    const int w = grid->Width(), h = grid->Height();
    EXPECT_EQ(PixelAt(&bitmap, 0, 0), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, h - 1), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 1, 1), 0x00336699);
    EXPECT_EQ(PixelAt(&bitmap, w - 2, h / 2), 0x00336699);
    grid->SetShadow(true);
    grid->SetShadowColor(0x00112233);
    vclPaintControl(grid, &bitmap);
    EXPECT_EQ(PixelAt(&bitmap, 2, h - 1), clYellow);
    EXPECT_EQ(PixelAt(&bitmap, 3, h - 1), 0x00112233);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, h - 1), 0x00112233);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 3), 0x00112233);
    EXPECT_EQ(PixelAt(&bitmap, w - 1, 2), clYellow);
}

namespace {

// A focused grid whose cells its handler draws as forms do: the lines, then the marks.
class QXSGridMarkTest : public QXSGridTest {
protected:
    void SetUp() override {
        QXSGridTest::SetUp();
        Fill({"Иванов", "Петров Иванов", "xa\nbc"});
        grid->SetCells(1, 0, "Иваново");
        grid->OnDrawCell = [this](TObject*, int col, int row, TRect rect, TGridDrawState) {
            TCanvas* canvas = grid->Canvas();
            canvas->Brush()->SetColor(clWhite);
            canvas->Font()->SetColor(clBlack);
            grid->FillGsl(row, col, "");
            grid->DrawCellText(row, col, rect, Position, false, "", 0);
            const int mode = SetBkMode(canvas->Handle(), TRANSPARENT);
            SetBkMode(canvas->Handle(), mode);
            if (Mark) Mark(row, col, rect);
            const int after = SetBkMode(canvas->Handle(), mode);
            Unchanged = Unchanged && after == mode && canvas->Brush()->Color() == clWhite &&
                        canvas->Font()->Color() == clBlack && canvas->Font()->Style().empty();
            grid->ClearGsl();
            if (row == 0 && col == 0) FirstCell = rect;
        };
        ShowFocused();
    }

    std::vector<GdiTextCall> Paint(const String& text) {
        TextRecorder recorder;
        TBitmap bitmap;
        vclPaintControl(grid, &bitmap);
        return recorder.Drawn(text);
    }

    TTOTextPosition Position = ttoTopLeft;
    std::function<void(int row, int col, const TRect& rect)> Mark;
    bool Unchanged = true;
    TRect FirstCell;
};

}  // namespace

TEST_F(QXSGridMarkTest, TheTypedPrefixIsRedOnGreyOnlyInTheCurrentRowAndSearchColumnWithFocus) {
    Mark = [this](int row, int col, const TRect& rect) { grid->DrawStrings(row, col, rect, Position); };
    vclTypeText(grid, "ива");
    ASSERT_EQ(grid->Row(), 0);
    auto marks = Paint("Ива");
    ASSERT_EQ(marks.size(), 1u);  // not in column 1, not in other rows
    EXPECT_EQ(marks[0].textColor, static_cast<DWORD>(0x0000FF));
    EXPECT_EQ(marks[0].bkColor, static_cast<DWORD>(0xF2F2F2));
    EXPECT_EQ(marks[0].bkMode, OPAQUE);
    EXPECT_EQ(marks[0].rect.left, FirstCell.left + grid->GapX());
    EXPECT_EQ(marks[0].rect.top, FirstCell.top + grid->GapY());
    EXPECT_TRUE(Unchanged);

    auto* other = new TCustomControl(form.get());
    other->SetParent(form.get());
    other->SetBounds(250, 10, 20, 20);
    other->SetFocus();
    Application->ProcessMessages();
    EXPECT_TRUE(Paint("Ива").empty());
}

TEST_F(QXSGridMarkTest, TheFindTextIsMarkedWhereverItStands) {
    Mark = [this](int row, int col, const TRect& rect) { grid->DrawStrings(row, col, rect, Position); };
    grid->SetRow(1);
    grid->FndStr = "ОВ";
    const auto marks = Paint("ов");
    ASSERT_EQ(marks.size(), 2u);
    const int start = FirstCell.left + grid->GapX();
    EXPECT_EQ(marks[0].rect.left, start + Width("Петр"));
    EXPECT_EQ(marks[1].rect.left, start + Width("Петров Иван"));
    EXPECT_TRUE(Unchanged);
}

TEST_F(QXSGridMarkTest, TheLikeTextIsMarkedAcrossALineBreakOnATransparentBackground) {
    Mark = [this](int row, int col, const TRect& rect) { grid->DrawLike(row, col, rect, Position); };
    grid->LikeStr = "AB";
    const auto a = Paint("a"), b = Paint("b");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].textColor, static_cast<DWORD>(0x8080FF));
    EXPECT_EQ(a[0].bkMode, TRANSPARENT);
    EXPECT_EQ(a[0].rect.left, b[0].rect.left + Width("x"));
    EXPECT_EQ(b[0].rect.top, a[0].rect.top + grid->LineHeight());
    EXPECT_TRUE(Unchanged);

    Position = ttoBottomRight;  // a position the marks do not know
    EXPECT_TRUE(Paint("a").empty());
}

// Sorting: one fixed row on top, the data rows below it, IDs 1, 2, 3 ... in the order filled.
class QXSGridSortTest : public QXSGridTest {
protected:
    void Fill(const std::vector<String>& texts) {
        grid->SetFixedRows(0);
        QXSGridTest::Fill(texts);
        grid->SetFixedRows(1);
    }
    std::vector<int> IDs() {
        std::vector<int> ids;
        for (int r = 0; r < grid->RowCount(); ++r) ids.push_back(grid->GetRowID(r));
        return ids;
    }
};

TEST_F(QXSGridSortTest, TextSortsKeepTheFixedRowAndCarryTheRecords) {
    Fill({"head", "b", "a", "c", "a"});
    grid->SetRowTag(3, 33);
    grid->SortBy(0, false, false, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "a", "a", "b", "c"}));
    EXPECT_EQ(grid->GetRowID(0), 1);
    EXPECT_EQ(grid->GetRowID(3), 2);
    EXPECT_EQ(grid->GetRowID(4), 4);
    EXPECT_EQ(grid->GetRowTag(4), 33);
    grid->SortBy(0, false, true, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "c", "b", "a", "a"}));

    Fill({"head", "b", "B", "a"});
    grid->SortBy(0, false, false, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "a", "b", "B"})) << "lower case first";
    grid->SortBy(0, true, false, crDefault);
    EXPECT_EQ(Column(0)[1], "a");
}

TEST_F(QXSGridSortTest, EveryPivotChoiceGivesTheSameOrder) {
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        vclRandomizeHook = [seed] { return seed; };
        Fill({"head", "1", "3", "2", "3", "1"});
        grid->SortBy(0, false, false, crDefault);
        EXPECT_EQ(Column(0), (std::vector<String>{"head", "1", "1", "2", "3", "3"})) << "seed " << seed;
    }
}

TEST_F(QXSGridSortTest, IntegerSortsCountTextsThatAreNoNumberAsZero) {
    Fill({"head", "10", "9", "x", "-1"});
    grid->SortInt(0, false, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "-1", "x", "9", "10"}));
    grid->SortInt(0, true, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "10", "9", "x", "-1"}));

    Fill({"head", "a", "b", "c"});
    grid->SetRowTag(1, 5);
    grid->SetRowTag(2, -3);
    grid->SortByTag(false, crDefault);
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "b", "c", "a"}));
}

TEST_F(QXSGridSortTest, CompositeKeys) {
    grid->SetColCount(3);
    QXSGridTest::Fill({"abcd"});
    grid->SetCells(2, 0, "xy");
    EXPECT_EQ(grid->SumColsText("0;2", "3;5", 0), "abcxy   ");
    EXPECT_EQ(grid->SumColsText("0;x", "3;5", 0), "abc");
    EXPECT_EQ(grid->SumColsText("0;1", "3", 0), "");
    EXPECT_EQ(grid->SumColsText("0;9;", "2;2;", 0), "ab  ") << "a column that does not exist is empty";
    EXPECT_EQ(grid->SumColsText("x", "3", 0), "");
    EXPECT_EQ(grid->SumColsText("0", "3", 5), "   ") << "a row that does not exist is empty";

    grid->SetCells(0, 0, " 05.03.04 ");
    grid->SetCells(1, 0, "42");
    grid->SetCells(2, 0, "abc  ");
    EXPECT_EQ(grid->SumTypedColsText("0;1;2", "d;i;t", 0), "20040305" "00000000042" "abc");
    EXPECT_EQ(grid->SumTypedColsText("2;0", "t;d", 0), "abc" + String(253, ' ') + "20040305");
    EXPECT_EQ(grid->SumTypedColsText("0;1;2", "d; ;t", 0), "20040305abc") << "an empty type drops its column";
    EXPECT_EQ(grid->SumTypedColsText("0;1", "d", 0), "");
    for (const char* noDate : {"", "31.02.2007", "00.05.2007"}) {
        grid->SetCells(0, 0, noDate);
        EXPECT_EQ(grid->SumTypedColsText("0", "D", 0), "18991230") << noDate;
    }
    grid->SetCells(1, 0, "123456789012");
    EXPECT_EQ(grid->SumTypedColsText("1", "I", 0), "123456789012");
}

TEST_F(QXSGridSortTest, TypedKeysSortDatesByTheCalendarThenNumbersByValue) {
    grid->SetColCount(2);
    Fill({"head", "05.03.04", "", "31.12.99", "05.03.2004", "1.1.2000"});
    const std::vector<String> numbers = {"", "7", "1", "3", "10", "2"};
    for (int r = 0; r < 6; ++r) grid->SetCells(1, r, numbers[static_cast<std::size_t>(r)]);
    grid->SortByTypedCols("0;1", "D;I", false, false, crHourGlass);
    // "1.1.2000" is no date text (its dots stand elsewhere): it comes with the empty date.
    EXPECT_EQ(Column(0), (std::vector<String>{"head", "", "1.1.2000", "31.12.99", "05.03.04", "05.03.2004"}));
    EXPECT_EQ(Column(1), (std::vector<String>{"", "1", "2", "3", "7", "10"}));
    grid->SortByCols("1", "2", false, true, crDefault);
    EXPECT_EQ(Column(1), (std::vector<String>{"", "7", "3", "2", "10", "1"})) << "texts, descending";
}

// Each partition pass draws one random pivot, so the generator tells how many passes a sort took.
// Splitting off one row per pass, as a two-way partition does with equal keys, would take 20,000
// passes here, recursing as deep, and compare 200 million times.
TEST_F(QXSGridSortTest, ManyEqualAndRepeatedKeysSortInOnePassPerKey) {
    const std::uint32_t seed = 12345;
    vclRandomizeHook = [seed] { return seed; };
    auto passes = [seed] {
        int draws = 0;
        for (std::uint32_t s = seed; s != RandSeed && draws < 1000000; ++draws) s = s * 134775813u + 1u;
        return draws;
    };
    const int rows = 20000;
    std::vector<String> texts{"head"};
    for (int r = 1; r < rows; ++r) texts.push_back(std::to_string((r * 7919) % 13));
    Fill(texts);
    for (int r = 1; r < rows; ++r) grid->SetRowTag(r, 4);
    grid->SortByTag(false, crDefault);
    EXPECT_EQ(passes(), 1) << "equal keys";

    grid->SortInt(0, false, crDefault);
    EXPECT_LE(passes(), 40) << "13 keys";
    for (int r = 2; r < rows; ++r)
        ASSERT_LE(StrToInt(grid->Cells(0, r - 1)), StrToInt(grid->Cells(0, r))) << "row " << r;
    for (int r = 1; r < rows; ++r)
        ASSERT_EQ(grid->Cells(0, r), texts[static_cast<std::size_t>(grid->GetRowID(r) - 1)]) << "row " << r;
}

// Each range sort orders rows 2..4 only; the rows around them stay where they are.
TEST_F(QXSGridSortTest, RangeSortsOrderOnlyTheirRows) {
    struct Case {
        const char* name;
        std::function<void(TQXSGrid*)> sort;
        Texts order;
    };
    // Column 0 holds texts, column 1 numbers as texts; the tags count down.
    const Texts texts = {"head", "z", "c", "a", "b", "y"};
    const Texts numbers = {"", "0", "10", "9", "1", "0"};
    const Case cases[] = {
        {"QuickSort", [](TQXSGrid* g) { g->QuickSort(0, false, false, 2, 4); }, {"head", "z", "a", "b", "c", "y"}},
        {"QuickSort descending", [](TQXSGrid* g) { g->QuickSort(0, false, true, 2, 4); },
         {"head", "z", "c", "b", "a", "y"}},
        {"QuickSortInt", [](TQXSGrid* g) { g->QuickSortInt(1, false, 2, 4); }, {"head", "z", "b", "a", "c", "y"}},
        {"QuickSortTag", [](TQXSGrid* g) { g->QuickSortTag(false, 2, 4); }, {"head", "z", "b", "a", "c", "y"}},
        {"QuickSortCols", [](TQXSGrid* g) { g->QuickSortCols("0;1", "1;2", false, true, 2, 4); },
         {"head", "z", "c", "b", "a", "y"}},
        {"QuickSortTypedCols", [](TQXSGrid* g) { g->QuickSortTypedCols("1", "I", false, false, 2, 4); },
         {"head", "z", "b", "a", "c", "y"}},
        {"a range cut to the grid's rows", [](TQXSGrid* g) { g->QuickSort(0, false, false, -3, 99); },
         {"a", "b", "c", "head", "y", "z"}},
        {"one row", [](TQXSGrid* g) { g->QuickSort(0, false, false, 3, 3); }, texts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(texts);
        for (int r = 0; r < 6; ++r) {
            grid->SetCells(1, r, numbers[static_cast<std::size_t>(r)]);
            grid->SetRowTag(r, 10 - r);
        }
        c.sort(grid);
        EXPECT_EQ(Column(0), c.order);
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(texts[static_cast<std::size_t>(grid->GetRowID(r) - 1)], grid->Cells(0, r)) << "records follow";
        EXPECT_EQ(grid->UpdateCount(), 0);
    }
}

TEST_F(QXSGridSortTest, TheCursorAndTheCallersUpdateLevelComeBack) {
    Fill({"head", "b", "a"});
    Screen->SetCursor(crHandPoint);
    grid->SortBy(0, false, false, crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    grid->SortBy(0, false, true, crDefault);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    Screen->SetCursor(crDefault);

    grid->BeginUpdate();
    grid->SortBy(0, false, false, crDefault);
    EXPECT_EQ(grid->UpdateCount(), 1) << "the sort leaves the caller updating";
    grid->EndUpdate();
    grid->SortBy(0, false, true, crDefault);
    EXPECT_EQ(grid->UpdateCount(), 0);

    grid->SetFixedRows(0);
    QXSGridTest::Fill({"only"});
    grid->SortBy(0, false, false, crHourGlass);
    EXPECT_EQ(Column(0), std::vector<String>{"only"});
}
