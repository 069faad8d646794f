/*
 * Exercises TQXDBGrid from the outside. The fixture builds a form holding an ADO query of eight
 * people, its data source, a three-panel status bar and the grid. Tests then drive the grid with
 * simulated keys, wheel messages, mouse events and off-screen paints. Results are read back
 * through the query's current record, the grid's search and find texts, the status-bar panels, and
 * the text calls and pixels captured while painting. Build runs in SetUp and again for each row of
 * the table test, so those checks start from the same first record, order columns and drawing
 * options.
 */
#include "qxlib/QXDBGrid.h"

#include "qxlib/Nclr.h"
#include "support/Harness.h"
#include "vcl/ADODB.h"
#include "vcl/SysUtils.h"
#include "win/Windows.h"

#include <memory>

namespace {

// Exposes the protected DataLink and takes over the base constructors, so the fixture can create
// the grid with the form as its owner.
class ProbeGrid : public TQXDBGrid {
public:
    using TQXDBGrid::DataLink;
    using TQXDBGrid::TQXDBGrid;
};

// A grid loaded with its form: order columns Name and Born, the standard drawing, the search text
// in panel 1 of the status bar. Eight people; "Abby" is the first whose name starts with "ab".
class QXDBGridTest : public AppTest {
protected:
    // The base SetUp runs first so the application harness exists before Build constructs any
    // control.
    void SetUp() override {
        AppTest::SetUp();
        Build();
    }

    void Build() {
        // Resetting the form destroys any earlier one together with the components it owns, so the
        // raw pointers below are simply reassigned when Build runs again.
        form.reset(Construct<TForm>(nullptr));
        form->SetBounds(100, 100, 520, 320);
        form->Font()->SetName("DejaVu Sans");
        form->Font()->SetSize(9);
        data = new TADOQuery(form.get());
        data->SetName("qPeople");
        data->FieldDefs()->Add("Name", ftString, 30);
        data->FieldDefs()->Add("Born", ftDate);
        data->FieldDefs()->Add("Amount", ftFloat);
        data->FieldDefs()->Add("Count", ftInteger);
        data->Open();
        // Record i, counting from 0, gets Born = 10+i March 1990+i, Amount = (i-3)*2.5 and Count =
        // i. Anna's Amount is -7,5 and Vera's 0. Ada, record 6, was born on 15.03.1995 and has
        // Amount 5.
        const char* names[] = {"Anna", "Boris", "Abby", "Vera", "xenia", "Ada", "Zoe", "Abel"};
        for (int i = 0; i < 8; ++i)
            data->AppendRecord({names[i], Variant::FromDateTime(EncodeDate(1990 + i, 3, 10 + i)), (i - 3) * 2.5, i});
        // The current record is Anna, record 1, which the typing tests start from.
        data->First();
        source = new TDataSource(form.get());
        source->SetDataSet(data);
        bar = new TStatusBar(form.get());
        bar->SetName("sbMain");
        bar->SetParent(form.get());
        // Each panel gets a distinct text, so a test can tell the linked panel 1 from the
        // untouched panel 0.
        for (int i = 0; i < 3; ++i) bar->Panels()->Add()->SetText("panel " + std::to_string(i));
        grid = new ProbeGrid(form.get());
        grid->SetName("grid");
        // The properties are set between BeginLoading and EndLoading, as when the form is streamed
        // in. The linked status bar is named by the string "sbMain", the name given to bar above.
        grid->BeginLoading();
        grid->SetParent(form.get());
        grid->SetBounds(10, 10, 480, 200);
        grid->SetDataSource(source);
        // Two order columns, Name and Born; tests switch between them through CurrentOrderCol.
        grid->SetOrderCols(2);
        grid->LinkedStatusName = "sbMain";
        grid->LinkedPanel = 1;
        grid->UseStandardDraw = true;
        grid->SetDefaultDrawing(false);  // the standard handler draws the cells alone
        grid->EndLoading();
        // The grid needs a shown window, with pending messages handled, before it can take the
        // focus.
        form->Show();
        Application->ProcessMessages();
        grid->SetFocus();
    }

    String Name() { return data->FieldByName("Name")->AsString(); }
    String Panel(int index) { return bar->Panels()->Items(index)->Text(); }
    void Type(const String& text) { vclTypeText(grid, text); }
    // The delta goes into the high word of WPARAM, and the cast to WORD keeps its two's-complement
    // bits: -120 becomes 0xFF88, so WPARAM is 0xFF880000. Perform returns the grid's handled flag.
    LRESULT Wheel(int delta) {
        return grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(delta)) << 16, 0);
    }
    // The grid's client rectangle of a data cell.
    TRect Cell(int dataCol, int dataRow) { return grid->CellRect(dataCol + 1, dataRow + 1); }
    // Renders the grid into bitmap; a TextRecorder alive at the time captures each text call with
    // its colour, rectangle and flags.
    void Paint() { vclPaintControl(grid, &bitmap); }

    std::unique_ptr<TForm> form;
    TADOQuery* data = nullptr;
    TDataSource* source = nullptr;
    TStatusBar* bar = nullptr;
    ProbeGrid* grid = nullptr;
    TBitmap bitmap;
};

}  // namespace

// ---- Typing ---------------------------------------------------------------------------------------

TEST_F(QXDBGridTest, TypingMovesToTheRecordAndShowsTheTextInItsPanel) {
    // "a" matches Anna, the current record. Adding "b" moves on to Abby, the first name starting
    // with "ab" regardless of case.
    Type("a");
    EXPECT_EQ(Name(), "Anna");
    Type("b");
    EXPECT_EQ(Name(), "Abby");
    EXPECT_EQ(grid->SearchText(), "ab");
    EXPECT_EQ(grid->FindText(), "ab");
    EXPECT_EQ(Panel(1), "ab");
    EXPECT_EQ(Panel(0), "panel 0");
    {
        TextRecorder recorder;
        Paint();
        const auto highlight = recorder.Drawn("Ab");  // the matched start of the current order cell
        ASSERT_EQ(highlight.size(), 1u);
        EXPECT_EQ(highlight[0].textColor, static_cast<DWORD>(ColorToRGB(grid->ColorActiveFind)));
    }
    Type("x");  // no "abx", but "xenia"
    EXPECT_EQ(Name(), "xenia");
    EXPECT_EQ(grid->SearchText(), "x");
    Type("q");  // nothing: the record stays, the search text empties
    EXPECT_EQ(Name(), "xenia");
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(Panel(1), "");
}

// The grid's key handling clears Backspace as a key; its character still reaches the search.
TEST_F(QXDBGridTest, BackspaceTakesTheLastTypedCharacterOffTheSearch) {
    Type("ab");
    // The character 8 is sent with VK_BACK. The search drops its last character and searches again
    // for "a", going back to Anna.
    vclKey(grid, VK_BACK, 0, 8);
    EXPECT_EQ(grid->SearchText(), "a");
    EXPECT_EQ(Panel(1), "a");
    EXPECT_EQ(Name(), "Anna");
}

TEST_F(QXDBGridTest, ACharacterThatFindsNothingGoesOnToTheGrid) {
    data->SetRecNo(4);
    char32_t seen = 0;
    // The handler records whatever key it receives, so seen shows what reached the grid's
    // OnKeyPress.
    grid->OnKeyPress = [&](TObject*, char32_t& key) { seen = key; };
    Type("q");
    EXPECT_EQ(seen, U'q');
    EXPECT_EQ(Name(), "Vera");
    EXPECT_EQ(grid->SearchText(), "");

    // After a successful search the handler still runs, but with the key cleared, so seen changes
    // from 'q' to 0.
    Type("b");
    EXPECT_EQ(seen, 0u);  // consumed by the search
    EXPECT_EQ(Name(), "Boris");
    vclKey(grid, VK_BACK, 0, 8);  // back to an empty search text: the record stays
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(Name(), "Boris");

    vclKey(grid, 'A', ssCtrl, U'a');  // with Ctrl: no search
    EXPECT_EQ(Name(), "Boris");
    EXPECT_EQ(grid->SearchText(), "");
}

TEST_F(QXDBGridTest, AStringColumnIsLocatedADateColumnIsScanned) {
    int scrolls = 0;
    // Counts every AfterScroll, to tell a single Locate on the string column from a
    // record-by-record scan on the date column.
    data->AfterScroll = [&](TDataSet*) { ++scrolls; };
    Type("z");
    EXPECT_EQ(Name(), "Zoe");
    EXPECT_LE(scrolls, 3);  // Locate, the re-positioning and the handler called once more

    // Born becomes the order column, and its values are matched as date edit texts.
    grid->CurrentOrderCol = 1;
    data->First();
    scrolls = 0;
    Type("15");  // the edit text of a date: 15.03.1995
    EXPECT_EQ(Name(), "Ada");
    EXPECT_GE(scrolls, 6);  // First, then Next record by record
    // ClearStrings empties the search text, so "3" starts a new search instead of extending "15".
    grid->ClearStrings();
    Type("3");  // no date starts with 3
    // Every birthday falls between the 10th and the 17th, so no date text begins with 3 and the
    // record stays Ada.
    EXPECT_EQ(Name(), "Ada");
}

TEST_F(QXDBGridTest, PanelZeroNeverShowsTheSearchText) {
    // Panel 0 is never written, even when named as the linked panel.
    grid->LinkedPanel = 0;
    Type("b");
    EXPECT_EQ(Panel(0), "panel 0");
    grid->LinkedPanel = 7;  // outside the panels: ignored
    Type("o");
    // With panel index 7 beyond the three panels the search still goes on: "b" then "o" builds
    // "bo", Boris's prefix.
    EXPECT_EQ(grid->SearchText(), "bo");
}

TEST_F(QXDBGridTest, NavigationKeysEndTheSearch) {
    Type("ab");
    // Up from Abby, record 3, goes to Boris and clears the search text.
    vclKey(grid, VK_UP);
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(Name(), "Boris");
    Type("v");
    // A horizontal move ends the search as well, and the linked panel is emptied.
    vclKey(grid, VK_RIGHT);
    EXPECT_EQ(grid->SearchText(), "");
    EXPECT_EQ(Panel(1), "");
}

// ---- Wheel ------------------------------------------------------------------------------------

TEST_F(QXDBGridTest, TheWheelMovesOneRecordAndAtTheEndReportsHandled) {
    // A notch toward the user moves one record forward and reports the message as handled with 1.
    EXPECT_EQ(Wheel(-120), 1);
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_EQ(Wheel(-240), 1);  // two notches, two records
    EXPECT_EQ(data->RecNo(), 4);
    data->Last();
    // At the last record the wheel still returns 1, but the record stays 8.
    EXPECT_EQ(Wheel(-120), 1);
    EXPECT_EQ(data->RecNo(), 8);
    // With WheelEnabled false the message is left unhandled, returning 0, and the record does not
    // move.
    grid->WheelEnabled = false;
    data->First();
    EXPECT_EQ(Wheel(-120), 0);
    EXPECT_EQ(data->RecNo(), 1);
}

// ---- Standard drawing --------------------------------------------------------------------------

TEST_F(QXDBGridTest, HideZeroHidesZeroButNotNegativeHalves) {
    // HideZero is switched on before record 1's Amount becomes 0 and record 2's becomes -0,5.
    grid->HideZero = true;
    data->Edit();
    data->FieldByName("Amount")->SetAsFloat(0.0);
    data->Post();
    data->Next();
    data->Edit();
    data->FieldByName("Amount")->SetAsFloat(-0.5);
    data->Post();
    TextRecorder recorder;
    Paint();
    // -0,5 is drawn once, while no drawn text is a bare 0, though both record 1's new Amount and
    // Vera's are zero.
    EXPECT_EQ(recorder.Drawn("-0,5").size(), 1u);
    EXPECT_TRUE(recorder.Drawn("0").empty());
}

TEST_F(QXDBGridTest, DrawFloatsSplitsTheDecimalsOff) {
    // With DrawFloats a float is split into its integer part in the window text colour and its
    // decimals in gray, right-aligned.
    grid->DrawFloats = true;
    grid->Columns()->Items(0)->SetWidth(100);  // every column on view
    data->Edit();
    data->FieldByName("Amount")->SetAsFloat(12.5);
    data->Post();
    data->Next();  // the 12,5 cell is not selected now
    TextRecorder recorder;
    Paint();
    const auto whole = recorder.Drawn("12");
    ASSERT_EQ(whole.size(), 1u);
    std::vector<GdiTextCall> decimals;
    // Records 3, 5 and 7 also draw ",50", from -2,5, 2,5 and 7,5, so only the call on the "12" row
    // is kept.
    for (const GdiTextCall& call : recorder.Drawn(",50"))
        if (call.rect.top == whole[0].rect.top) decimals.push_back(call);
    ASSERT_EQ(decimals.size(), 1u);
    EXPECT_EQ(whole[0].textColor, static_cast<DWORD>(ColorToRGB(clWindowText)));
    EXPECT_EQ(decimals[0].textColor, 0x808080u);
    // Data column 2 is Amount, and data row 0 is the first visible row, record 1.
    const TRect cell = Cell(2, 0);
    EXPECT_EQ(whole[0].rect.top, cell.top + grid->GapY());
    EXPECT_EQ(decimals[0].rect.right, cell.right);  // no gap at the right
    EXPECT_EQ(whole[0].rect.right, decimals[0].rect.left);
    const auto integer = recorder.Drawn("3");  // Count: no separator, drawn whole
    // Vera's Count 3 is an integer, drawn as one right-aligned call rather than split.
    ASSERT_EQ(integer.size(), 1u);
    EXPECT_TRUE(integer[0].flags & DT_RIGHT);
}

TEST_F(QXDBGridTest, RedNegativesAndDatesBefore1901) {
    // RedNegatives colours negative numbers red; record 1's birth date is set to 31.12.1900.
    grid->RedNegatives = true;
    data->Edit();
    data->FieldByName("Born")->SetAsDateTime(EncodeDate(1900, 12, 31));
    data->Post();
    data->Next();
    TextRecorder recorder;
    Paint();
    // A date before 1901 is not drawn at all.
    EXPECT_TRUE(recorder.Drawn("31.12.1900").empty());
    const auto negative = recorder.Drawn("-7,5");  // the first record, not selected
    ASSERT_EQ(negative.size(), 1u);
    // 0x0000FF is red as a COLORREF, whose low byte holds the red channel.
    EXPECT_EQ(negative[0].textColor, 0x0000FFu);
}

// The usual set-up (standard drawing, DefaultDrawing off) still shows the titles and the
// indicator; OnDrawTitleCell draws over a title already drawn.
TEST_F(QXDBGridTest, WithoutDefaultDrawingTitlesAndTheIndicatorAreDrawn) {
    // Record 2, Boris, is current, so its indicator row shows the triangle.
    data->SetRecNo(2);
    TextRecorder recorder;
    std::vector<int> titled;
    grid->OnDrawTitleCell = [&](TObject*, int aCol, int aRow, TRect, TGridDrawState) {
        EXPECT_EQ(aRow, 0);
        if (aCol == 1) {
            // At column 1 the recorder already holds "Name", so the title text is drawn before the
            // handler runs.
            EXPECT_EQ(recorder.Drawn("Name").size(), 1u) << "the title is drawn first";
        }
        titled.push_back(aCol);
    };
    Paint();
    EXPECT_EQ(recorder.Drawn("Name").size(), 1u);
    EXPECT_EQ(recorder.Drawn("Born").size(), 1u);
    EXPECT_EQ(titled, (std::vector<int>{0, 1, 2, 3})) << "every title on view, the indicator's included";
    const TRect title = grid->CellRect(2, 0);
    // Pixel reads add 2 to the client coordinates from CellRect to reach the same point in the
    // bitmap. Near the right edge of the Born title the cell shows clBtnFace.
    EXPECT_EQ(PixelAt(&bitmap, 2 + title.right - 4, 2 + title.top + 3), ColorToRGB(clBtnFace));
    const TRect indicator = grid->CellRect(0, 2);
    const int cx = 2 + (indicator.left + indicator.right) / 2, cy = 2 + (indicator.top + indicator.bottom) / 2;
    // The triangle's middle on Boris's row, grid row 2, is in the text colour; the same point on
    // the next row stays clBtnFace.
    EXPECT_EQ(PixelAt(&bitmap, cx - 1, cy), ColorToRGB(clWindowText)) << "the current record's triangle";
    const TRect other = grid->CellRect(0, 3);
    EXPECT_EQ(PixelAt(&bitmap, cx - 1, 2 + (other.top + other.bottom) / 2), ColorToRGB(clBtnFace));
    // The handler captures this test's locals, so it is removed before they go out of scope.
    grid->OnDrawTitleCell = nullptr;
}

TEST_F(QXDBGridTest, SetOrderColorsColoursTheCurrentOrderColumn) {
    grid->CurrentOrderCol = 1;
    // SetOrderColors gives the column at CurrentOrderCol, here Born, ColorActiveOrder and every
    // other column the grid's own colour.
    grid->SetOrderColors();
    EXPECT_EQ(grid->Columns()->Items(0)->Color(), grid->Color());
    EXPECT_EQ(grid->Columns()->Items(1)->Color(), grid->ColorActiveOrder());
    EXPECT_EQ(grid->Columns()->Items(2)->Color(), grid->Color());
}

// ---- The mended faults -----------------------------------------------------------------------------

// Each row failed before its mend: a message box from every repaint, a crash, or an exception
// after the order had changed.
TEST_F(QXDBGridTest, MendedFaults) {
    // Each row pairs a name with a lambda. The loop below rebuilds the grid for each row and
    // requires that no message was shown while the row ran.
    const struct {
        const char* name;
        std::function<void()> run;
    } rows[] = {
        {"a Null number draws an empty cell",
         [this] {
             // A Null Amount must paint as an empty cell without any message.
             data->Edit();
             data->FieldByName("Amount")->Clear();
             data->Post();
             Paint();
         }},
        {"an order column without a field searches nothing",
         [this] {
             // A fifth column is bound to "Nope", a field the query lacks. Typing, Find, painting
             // and a mouse move over a cell with hints on must all run without a message.
             TColumn* name = grid->Columns()->Add();
             name->SetFieldName("Nope");
             grid->CurrentOrderCol = 0;
             grid->CellHints = true;
             Type("a");
             EXPECT_EQ(Name(), "Anna");
             grid->Find();
             EXPECT_FALSE(grid->FsdVisible());
             Paint();
             vclMouseMove(grid, Cell(0, 1).left + 3, Cell(0, 1).top + 3);
         }},
        {"an order column past the last column neither searches nor colours",
         [this] {
             // Nine order columns and current order column 7 point past the four columns. Typing
             // then leaves the search text empty, and colouring and F3 must raise nothing.
             grid->SetOrderCols(9);
             grid->CurrentOrderCol = 7;
             Type("a");
             EXPECT_EQ(grid->SearchText(), "");
             grid->SetOrderColors();
             vclKey(grid, VK_F3);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Build recreates form, query and grid, so each row starts from the fixture's state.
        Build();
        Messages.clear();
        row.run();
        // On failure the first message's text is printed with the row's trace.
        EXPECT_TRUE(Messages.empty()) << (Messages.empty() ? "" : Messages[0].Text);
    }
}

TEST_F(QXDBGridTest, AFailingSearchEnablesTheControlsAndPutsTheCursorBack) {
    // A lookup order column whose key field is missing: reading it raises.
    auto* people = new TDataSet(form.get());
    auto* name = new TStringField(form.get());
    name->SetFieldName("Name");
    name->SetDataSet(people);
    auto* broken = new TStringField(form.get());
    broken->SetFieldName("Broken");
    broken->SetFieldKind(fkLookup);
    // Broken takes its key from "Missing", a field People lacks, so reading Broken raises.
    broken->SetKeyFields("Missing");
    broken->SetLookupDataSet(data);
    broken->SetLookupKeyFields("Name");
    broken->SetLookupResultField("Name");
    broken->SetDataSet(people);
    people->Open();
    for (const char* n : {"a", "b", "c"}) people->AppendRecord({n});
    // With DefaultDrawing off and no OnDrawColumnCell, painting draws no cell values, so only the
    // search reads Broken.
    grid->SetDefaultDrawing(false);
    grid->OnDrawColumnCell = nullptr;
    grid->Columns()->Add()->SetFieldName("Broken");
    // The grid now shows People, with its record 2 current when the search starts.
    source->SetDataSet(people);
    grid->CurrentOrderCol = 0;
    people->SetRecNo(2);
    Type("a");
    // Exactly one message is shown. After it the controls must be enabled again, the screen cursor
    // back at crDefault and the record back at 2.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_FALSE(people->ControlsDisabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(people->RecNo(), 2);
}

// ---- Find and search pop-ups --------------------------------------------------------------------

TEST_F(QXDBGridTest, FindReachesTheRecordAndAnF3MissReturnsToTheStart) {
    data->Close();
    data->Open();
    // After Close and Open, records named "Person 9" to "Person 100" are appended.
    for (int i = 9; i <= 100; ++i) data->AppendRecord({"Person " + std::to_string(i)});
    data->SetRecNo(50);
    data->Edit();
    // Record 50 holds "needle" inside its name, not at its start.
    data->FieldByName("Name")->SetAsString("Has a needle inside");
    data->Post();
    // The find starts with record 10 current.
    data->SetRecNo(10);
    bool found = false;
    grid->OnAfterFindSearch = [&](TObject*, bool f) { found = f; };
    grid->Find();
    ASSERT_TRUE(grid->FsdVisible());
    // The pop-up's edit takes at most 30 characters, the size of the Name field.
    EXPECT_EQ(grid->Popup()->Frame()->edStr->MaxLength(), 30);
    // With the pop-up open, typed text goes into its edit rather than into the grid's own search.
    Type("needle");
    EXPECT_EQ(grid->Popup()->Frame()->edStr->GetText(), "needle");
    // Enter hides the pop-up, reports true to OnAfterFindSearch and moves to record 50.
    vclKey(grid, VK_RETURN, 0, U'\r');
    EXPECT_FALSE(grid->FsdVisible());
    EXPECT_TRUE(found);
    EXPECT_EQ(data->RecNo(), 50);
    {
        TextRecorder recorder;
        Paint();
        const auto mark = recorder.Drawn("needle");
        ASSERT_EQ(mark.size(), 1u);
        // The found part of the name is drawn in ColorActiveFind.
        EXPECT_EQ(mark[0].textColor, static_cast<DWORD>(ColorToRGB(grid->ColorActiveFind)));
    }
    vclKey(grid, VK_F3);  // no other record holds it
    EXPECT_FALSE(found);
    // A miss reports false, leaves the record at 50, where F3 started, and clears FindText.
    EXPECT_EQ(data->RecNo(), 50);
    EXPECT_EQ(grid->FindText(), "");
}

TEST_F(QXDBGridTest, TheSearchPopUpLooksForTheStartOnly) {
    // DisableSearch makes typing open the search pop-up instead of moving the record.
    grid->DisableSearch = true;
    data->SetRecNo(2);
    Type("b");
    ASSERT_TRUE(grid->FsdVisible());
    EXPECT_EQ(data->RecNo(), 2);  // typing does not search by itself
    // The pop-up text becomes "by".
    Type("y");
    vclKey(grid, VK_RETURN, 0, U'\r');
    EXPECT_EQ(data->RecNo(), 2);  // "Abby" holds "by" only in its middle
    EXPECT_FALSE(grid->FsdVisible());
    // Typing opens a new pop-up with "v"; Escape hides it and clears FindText.
    Type("v");
    vclKey(grid, VK_ESCAPE, 0, 27);
    EXPECT_FALSE(grid->FsdVisible());
    EXPECT_EQ(grid->FindText(), "");
    // "z" with Enter finds Zoe, the only name starting with z.
    Type("z");
    vclKey(grid, VK_RETURN, 0, U'\r');
    EXPECT_EQ(Name(), "Zoe");
    vclKey(grid, VK_F3);  // the same prefix from the next record: none
    EXPECT_EQ(Name(), "Zoe");
}

TEST_F(QXDBGridTest, EmptyDatesNeverMatchAFind) {
    // Record 1's birth date becomes empty; Born is the order column and record 5 is current.
    data->Edit();
    data->FieldByName("Born")->Clear();
    data->Post();
    grid->CurrentOrderCol = 1;
    data->SetRecNo(5);
    grid->Find();
    Type("");
    vclKey(grid, VK_RETURN, 0, U'\r');  // an empty text only hides the pop-up
    EXPECT_FALSE(grid->FsdVisible());
    EXPECT_EQ(data->RecNo(), 5);
    grid->Find();
    Type(".");  // every date but the empty one
    vclKey(grid, VK_RETURN, 0, U'\r');
    // Every non-empty date text contains a dot. The match is record 2, not record 6, so the search
    // runs from the first record, skipping record 1's empty date.
    EXPECT_EQ(data->RecNo(), 2);
}

TEST_F(QXDBGridTest, ThePopUpStaysOnTheScreenAtTheRightEdge) {
    // The form reaches 100 pixels past the screen's right edge.
    form->SetBounds(Screen->Width() - 300, 100, 400, 320);
    // A 300-pixel Name column puts the Born column, the order column, near that edge.
    grid->Columns()->Items(0)->SetWidth(300);
    grid->CurrentOrderCol = 1;
    grid->Find();
    ASSERT_TRUE(grid->FsdVisible());
    // The pop-up is moved left so its right edge meets the screen's right edge.
    EXPECT_EQ(grid->Popup()->Left() + grid->Popup()->Width(), Screen->Width());
    vclMouseDown(grid, mbLeft, 20, 60);  // a press hides it
    EXPECT_FALSE(grid->FsdVisible());
    vclMouseUp(grid, mbLeft, 20, 60);
}

// ---- Hints and border ----------------------------------------------------------------------------

TEST_F(QXDBGridTest, CellHintsShowTextsThatDoNotFitButNeverOverTitlesOrTheIndicator) {
    // With CellHints on, the long name in a 40-pixel column does not fit.
    grid->CellHints = true;
    data->Edit();
    data->FieldByName("Name")->SetAsString("A name far too long for its narrow column");
    data->Post();
    grid->Columns()->Items(0)->SetWidth(40);
    const TRect name = Cell(0, 0);
    // The hint comes up under the mouse, which stays on the grid.
    const TPoint over = grid->ClientToScreen(Point(name.left + 5, name.top + 3));
    winSetFakeCursorPos(&over);
    vclMouseMove(grid, name.left + 5, name.top + 3);
    winSetFakeCursorPos(nullptr);
    EXPECT_TRUE(grid->HintVisible());
    vclMouseMove(grid, name.left + 5, 3);  // the title
    EXPECT_FALSE(grid->HintVisible());
    vclMouseMove(grid, 3, name.top + 3);  // the indicator
    EXPECT_FALSE(grid->HintVisible());
    // Data row 1 of Count holds Boris's 1, which fits, so no hint shows.
    const TRect count = Cell(3, 1);
    vclMouseMove(grid, count.left + 3, count.top + 3);  // fits
    EXPECT_FALSE(grid->HintVisible());
}

TEST_F(QXDBGridTest, AFlatBorderWithAShadowOnItsOwnColourIsThePlainTwoRings) {
    // A red flat border and a lime shadow are drawn first on a blue form.
    grid->SetFlat(true);
    grid->SetFlatBorderColor(clRed);
    grid->SetShadow(true);
    grid->SetShadowColor(clLime);
    form->SetColor(clBlue);
    Paint();
    EXPECT_EQ(PixelAt(&bitmap, 0, 50), clBlue);  // the parent's colour outside
    EXPECT_EQ(PixelAt(&bitmap, 1, 50), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 20, grid->Height() - 1), clLime);
    // When the form has the shadow's own colour, the border becomes the plain two rings: red
    // outside, then the grid's colour, and the bottom line turns red instead of lime.
    form->SetColor(clLime);
    Paint();
    EXPECT_EQ(PixelAt(&bitmap, 0, 50), clRed);
    EXPECT_EQ(PixelAt(&bitmap, 1, 50), ColorToRGB(grid->Color()));
    EXPECT_EQ(PixelAt(&bitmap, 20, grid->Height() - 1), clRed);
}
